#pragma once
// A frame of the benchmark's scene as a show draws it, split into the scene update, the drawing work on the
// processor (ordering, sphere maps, streaming every vertex) and the rasteriser's time, beside the same
// triangles drawn directly in OpenGL from a static buffer in the same run; then the main thread's processor time
// for a 500,000-triangle scene that keeps its shape and for the same scene morphing. Prints `name: value` lines.
void BenchSceneFrame();
