#pragma once
// Reference counting shared by every object a device creates.
//
// Two counts keep an object alive: the references the application holds (AddRef/Release, as in Direct3D) and
// the bindings the device and its state blocks hold (a texture set on a stage, a buffer set as a stream).
// Bindings are invisible to the application, as in Direct3D 9. Each application reference of any object also
// keeps the device alive, so GL objects are always deleted while the device's context exists.
#include "platform/d3d9/d3d9.h"

class Device;
// The device's own interface (defined with the device, which this header cannot include).
IDirect3DDevice9* DeviceInterface(Device* device);

class DeviceChild {
 public:
  virtual void AddBinding() = 0;
  virtual void ReleaseBinding() = 0;

 protected:
  virtual ~DeviceChild() = default;
};

template <class Interface>
class DeviceObject : public Interface, public DeviceChild {
 public:
  // holdsDevice false: an object the device makes and deletes for itself, or a part of another object; it does
  // not keep the device alive. handedOut false: no reference is held yet (the device's own back buffer and
  // depth surface, counted from 0 like Direct3D's swap chain surfaces while the device binds them).
  explicit DeviceObject(Device* device, bool holdsDevice = true, bool handedOut = true)
      : device_(device), holdsDevice_(holdsDevice), refs_(handedOut ? 1 : 0) {
    if (holdsDevice_ && handedOut) DeviceInterface(device_)->AddRef();
  }

  // An object held only by bindings can be handed out again (GetTexture): it then holds the device again.
  ULONG AddRef() override {
    if (refs_ == 0 && holdsDevice_) DeviceInterface(device_)->AddRef();
    return ++refs_;
  }
  ULONG Release() override {
    if (refs_ == 0) return 0; // one Release too many: ignore rather than free twice
    ULONG left = --refs_;
    if (left == 0) {
      IDirect3DDevice9* device = DeviceInterface(device_);
      bool holdsDevice = holdsDevice_;
      if (bindings_ == 0) delete this;
      if (holdsDevice) device->Release();
    }
    return left;
  }
  void AddBinding() override { ++bindings_; }
  void ReleaseBinding() override {
    if (bindings_ == 0) return;
    if (--bindings_ == 0 && refs_ == 0) delete this;
  }
  // Objects of another device name GL objects of another context: the device refuses them.
  bool BelongsTo(const Device* device) const { return device_ == device; }
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = DeviceInterface(device_);
    (*ppDevice)->AddRef();
    return D3D_OK;
  }

 protected:
  Device* const device_;

 private:
  const bool holdsDevice_;
  ULONG refs_;
  ULONG bindings_ = 0;
};

// A binding held by the device or a state block: keeps the object alive without an application reference.
template <class T>
class Binding {
 public:
  Binding() = default;
  Binding(T* object) : object_(object) { Acquire(); }
  Binding(const Binding& other) : object_(other.object_) { Acquire(); }
  Binding& operator=(const Binding& other) {
    if (other.object_ != object_) {
      T* old = object_;
      object_ = other.object_;
      Acquire();
      if (old) old->ReleaseBinding();
    }
    return *this;
  }
  ~Binding() {
    if (object_) object_->ReleaseBinding();
  }
  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const Binding& other) const { return object_ == other.object_; }
  bool operator!=(const Binding& other) const { return object_ != other.object_; }

 private:
  void Acquire() {
    if (object_) object_->AddBinding();
  }
  T* object_ = nullptr;
};
