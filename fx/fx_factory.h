#pragma once
// Effects are made by class key, and built from FX definition files.
class CFX;
namespace tinyxml2 {
class XMLElement;
}

// A new FX of the class named by key (ignoring case), not yet initialised; null for an unknown key.
CFX* CreateFX(const char* key);

// An initialised FX built from the FX definition file, or null. The class's own files are found below
// "effects" (and the file's "fxdir" below that). A file that does not load is not logged here: the caller
// reports it.
CFX* LoadFXDefinition(const char* file);
// The same from the definition's already parsed "layer" element (may be null); file names it in messages.
CFX* BuildFX(const tinyxml2::XMLElement* layer, const char* file);
