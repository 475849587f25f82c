#pragma once
// IDirect3DStateBlock9: a set of device state entries and their values. Apply and Capture go through the
// device's own Set and Get calls, so a block behaves exactly like the calls it stands for.
#include "platform/d3d9/device_state.h"

class StateBlock final : public DeviceObject<IDirect3DStateBlock9> {
 public:
  explicit StateBlock(Device* device) : DeviceObject(device) {}

  HRESULT Capture() override;
  HRESULT Apply() override;

  DeviceState& Values() { return values_; }
  StateMask& Mask() { return mask_; }

 private:
  DeviceState values_;
  StateMask mask_;
};
