#pragma once
// What an effect file declares: parameters with their types, values and annotations, techniques, passes and
// their state assignments. Built by the effect parser, used by ID3DXEffect.
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/effect_expression.h"

struct EffectParameter;
struct EffectStateInfo;

struct EffectType {
  D3DXPARAMETER_CLASS Class = D3DXPC_SCALAR;
  D3DXPARAMETER_TYPE Type = D3DXPT_FLOAT;
  UINT Rows = 1;
  UINT Columns = 1;
  UINT Elements = 0; // 0: not an array
  std::string StructName;
  std::vector<EffectParameter> Members; // structs: name, semantic and type of each member

  bool IsNumeric() const { return Class != D3DXPC_OBJECT; }
  bool IsTexture() const { return Class == D3DXPC_OBJECT && Type >= D3DXPT_TEXTURE && Type <= D3DXPT_TEXTURECUBE; }
  // Bytes of one element in D3DX memory layout: 4 per component, struct members one after another.
  UINT ElementBytes() const;
  UINT Bytes() const { return ElementBytes() * (Elements ? Elements : 1); }
  // float4 registers one element takes in a shader: a register per vector, per matrix column (MATRIX_COLUMNS)
  // or row (MATRIX_ROWS), structs member by member.
  UINT ElementRegisters() const;
  UINT Registers() const { return ElementRegisters() * (Elements ? Elements : 1); }
  // Converts D3DX memory to the register image: `registers` gets Registers() * 4 floats.
  void ToRegisters(const BYTE* data, float* registers) const;
  // The same type without its array dimension.
  EffectType ElementType() const;
};

// One 4-byte component of a numeric value in D3DX memory: a float, or an int32 (a bool as 0 or 1).
void StoreComponent(D3DXPARAMETER_TYPE type, double value, BYTE* at);
// The component as stored: the float, or the int32 (a bool's too, not normalised).
double LoadComponent(D3DXPARAMETER_TYPE type, const BYTE* at);

// One `Name[Index] = Value` of a pass or a sampler_state block.
struct StateAssignment {
  std::string Name;
  const EffectStateInfo* Info = nullptr; // what Name sets on the device, resolved once; null for an unknown state
  int Index = -1; // the bracketed index, -1 when there is none
  int Line = 0;   // line in the preprocessed text
  enum Kind { Value, Compile, Null, Unsupported } Form = Value;
  std::string Reason; // why the assignment cannot run (asm shaders, Direct3D 10 syntax)
  ExpressionNode Expression; // Value: literal, enum names, <param>, (expression)
  // Compile: `compile Profile Entry(Arguments)`, the arguments as HLSL text
  std::string Profile;
  std::string Entry;
  std::vector<std::string> Arguments;
};

struct EffectParameter {
  std::string Name;
  std::string Semantic;
  EffectType Type;
  std::vector<BYTE> Data;           // numeric value in D3DX layout, Type.Bytes() long
  std::vector<std::string> Strings; // string parameters and annotations: one per element
  std::vector<EffectParameter> Annotations;
  std::vector<StateAssignment> States;             // samplers: their sampler_state block
  std::vector<StateAssignment> Shaders;            // VertexShader / PixelShader variables: one per element
  char RegisterSet = 0;                             // 'c', 'b', 'i', 's' of an explicit register(xN)
  int Register = -1;
  bool Shared = false;
  int Line = 0;
};

struct EffectPass {
  std::string Name;
  std::vector<EffectParameter> Annotations;
  std::vector<StateAssignment> States;
  int Line = 0;
};

struct EffectTechnique {
  std::string Name;
  std::vector<EffectParameter> Annotations;
  std::vector<EffectPass> Passes;
  int Line = 0;
};

struct EffectFunctionParameter {
  std::string Type;
  std::string Name;
  bool Uniform = false;
  bool Array = false;
  std::string Default; // HLSL text of `= value` after the parameter, empty when there is none
  size_t Begin = 0;    // its text in the shader source, qualifiers to default
  size_t End = 0;
};

struct EffectFunction {
  std::string Name;
  std::vector<EffectFunctionParameter> Parameters;
  // Offsets in the shader source: the declaration, its name, just past ")", the "{" and just past "}".
  size_t Begin = 0;
  size_t NameBegin = 0;
  size_t ParametersEnd = 0;
  size_t BodyBegin = 0;
  size_t End = 0;
  int Line = 0;
};

struct EffectModel {
  std::vector<EffectParameter> Parameters;
  std::vector<EffectTechnique> Techniques;
  std::vector<EffectFunction> Functions;
  // The HLSL the shader compiler sees: the preprocessed text with everything that is not HLSL blanked out
  // (techniques, annotations, sampler_state blocks, textures, strings, registers), lines kept in place.
  std::string ShaderSource;
  // Samplers in declaration order with their explicit register (-1: none); parameters and statics alike.
  std::vector<std::pair<std::string, int>> Samplers;
  // Assignments of statics whose initialisers call functions ("x = F(1); "), run first by every entry point.
  std::string DeferredInitialisers;

  const EffectParameter* FindParameter(const std::string& name) const;
  const EffectFunction* FindFunction(const std::string& name) const;
};
