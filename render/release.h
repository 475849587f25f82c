#pragma once

// Drops the reference a Direct3D or D3DX object pointer holds and forgets the pointer.
template <typename T>
void ReleaseAndClear(T*& object) {
  if (object) object->Release();
  object = nullptr;
}
