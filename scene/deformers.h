#pragma once
// The four procedural mesh deformers chosen by an object's "MorphMode": "MorphA" (each axis pulses),
// "MorphY" (a twist about y with a radial breathing), "MorphG" (the twist plus a height gradient in the
// texture coordinates) and "MorphT" (a rotation wave travelling out from the object's position).
class CSceneObject;

// Runs the object's deformer for frame f. It starts from the blended morph frame when morphed is true
// (Update has just written Vertices), else from the rest pose, so nothing accumulates from frame to frame.
void RunDeformer(CSceneObject& object, bool morphed, float frame);
