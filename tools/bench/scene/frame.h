#pragma once
// A frame of the benchmark's scene as a show draws it, split into the scene update, the drawing work on the
// processor (ordering, sphere maps, streaming every vertex) and the rasteriser's time, beside the same
// triangles drawn directly in OpenGL from a static buffer in the same run. Prints `name: value` lines.
void BenchSceneFrame();
