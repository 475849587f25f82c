// A frame of a scene: camera, lights and fog on the device and in the shader constants, then the objects from
// the farthest to the nearest.
#include "platform/d3d9/d3d_values.h"
#include "render/color_byte.h"
#include "render/renderer.h"
#include "render/shader_constants.h"
#include "scene/scene.h"

namespace {

constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 2000.0f;
constexpr float kAspect = 1.3333334f; // 4:3 whatever the target's shape

} // namespace

void CScene::Draw(CRenderer* renderer) {
  // A scene without a camera, or told to look through one it does not have, shows only its background.
  const CSceneCamera* camera = ActiveCamera();
  if (!camera) return;
  UpdateObjects();
  IDirect3DDevice9* device = renderer->Device;
  renderer->ApplyDefaultStates();
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000);
  SetCamera(*camera);
  SetLights(*camera);
  SetFog();
  OrderObjects();
  for (CSceneObject* object : DrawOrder) DrawObject(renderer, *object);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The lights belong to this scene; another scene drawn next must not be lit by them.
  for (DWORD i = 0; i < LightCount; ++i) device->LightEnable(i, FALSE);
}

void CScene::SetCamera(const CSceneCamera& camera) {
  IDirect3DDevice9* device = g_Renderer.Device;
  const D3DXVECTOR3 eye(camera.Eye.x, camera.Eye.y, camera.Eye.z);
  const D3DXVECTOR3 target(camera.Target.x, camera.Target.y, camera.Target.z);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&View, &eye, &target, &up);
  device->SetTransform(D3DTS_VIEW, &View);
  D3DXMatrixPerspectiveFovLH(&Projection, camera.FieldOfView, kAspect, kNearPlane, kFarPlane);
  device->SetTransform(D3DTS_PROJECTION, &Projection);
  D3DXMatrixMultiply(&ViewProjection, &View, &Projection);
  SetShaderConstant(SC_VIEW, &View);
  SetShaderConstant(SC_PROJECTION, &Projection);
  SetShaderConstant(SC_VIEWPROJECTION, &ViewProjection);
  SetShaderConstant(SC_CAMERAPOSITION, &eye);
}

void CScene::SetLights(const CSceneCamera& camera) {
  IDirect3DDevice9* device = g_Renderer.Device;
  device->SetRenderState(D3DRS_LIGHTING, LightCount > 0 ? TRUE : FALSE);
  for (DWORD i = 0; i < LightCount; ++i) {
    device->SetLight(i, &Lights[i].Light);
    device->LightEnable(i, TRUE);
  }
  // Shaders light from light 0's side, or from behind the camera when the scene has no light.
  D3DXVECTOR3 direction = LightCount > 0 ? D3DXVECTOR3(Lights[0].Light.Position)
                                         : D3DXVECTOR3(-camera.Eye.x, -camera.Eye.y, -camera.Eye.z);
  D3DXVec3Normalize(&direction, &direction);
  SetShaderConstant(SC_DIRECTION, &direction);
}

void CScene::SetFog() {
  IDirect3DDevice9* device = g_Renderer.Device;
  if (!FogEnable) {
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    return;
  }
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR,
                         0xFF000000 | ColorByte(FogColor[0]) << 16 | ColorByte(FogColor[1]) << 8 | ColorByte(FogColor[2]));
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  // The sliders are fractions of the visible depth.
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(FogNear * kFarPlane));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(FogFar * kFarPlane));
}
