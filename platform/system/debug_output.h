#pragma once
// The debugger output of Windows; on Linux it is standard error.
void OutputDebugStringA(const char* text);
