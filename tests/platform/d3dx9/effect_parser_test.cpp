// The effect parser on small sources: what it records, what it hands the shader compiler, how it fails.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3dx9/effect_parser.h"

namespace {

// Ok is true only when both the preprocessor and the parser succeeded. Messages can hold warnings
// even then, so tests look at the two separately.
struct Parsed {
  bool Ok = false;
  EffectModel Model;
  std::string Messages;
};

// Runs the two stages an effect goes through before any shader is compiled. The name "t.fx" is
// what the expected messages start with. When preprocessing fails, the && skips the parser and
// Model stays empty. The preprocessor's messages are copied first because the parser is handed the
// same string.
Parsed Parse(const std::string& text) {
  Parsed p;
  PreprocessedSource source = PreprocessSource(text, "t.fx", {});
  p.Messages = source.Messages;
  p.Ok = source.Ok && ParseEffect(source, p.Model, p.Messages);
  return p;
}

// Data is a byte buffer, so the index counts 4-byte values from its start, not array elements: in
// a float4 array, index 4 is the x of the second element. memcpy avoids reading a float through a
// byte pointer. There is no bounds check, so the index must lie inside Data.
float FloatAt(const EffectParameter& p, size_t index) {
  float f;
  std::memcpy(&f, p.Data.data() + 4 * index, 4);
  return f;
}

// Integers and bools both take 4 bytes in Data, so true reads back as 1 and false as 0. On a float
// parameter this would return the bit pattern, not the number.
int IntAt(const EffectParameter& p, size_t index) {
  int32_t n;
  std::memcpy(&n, p.Data.data() + 4 * index, 4);
  return n;
}

// One source mixes the ways of declaring a global. The table below is matched by position, so a
// new declaration in the source needs a row at the same place in the table.
TEST(EffectParserTest, ParametersKeepTypeSemanticAndInitialValue) {
  Parsed p = Parse(
      "#define DECLARE(type, name, value) type name = value;\n"
      "float4x4 WorldViewProj : WORLDVIEWPROJECTION;\n"
      "row_major float4x3 Bones[2];\n"
      "float3 Light = undefined_name;\n"
      "DECLARE(float4, Tint, float4(1, 0.5, 0.25, 1))\n"
      "static const float Hidden = 2;\n"
      "float Scaled = Hidden * 3;\n"
      "int Count = 0x10;\n"
      "bool Enabled = true;\n"
      "half2 Pair = {1, 2};\n"
      "float Broadcast[3] = 7;\n"
      "float Sized[] = {1, 2, 3, 4};\n"
      "shared float Together;\n"
      "struct Pair2 { float a; float3 b; };\n"
      "Pair2 Packed = {1, 2, 3, 4};\n"
      "string Name = \"hello\";\n"
      "texture2D Map;\n"
      "vector<float, 3> Templated = {4, 5, 6};\n"
      "float3 Direction = normalize(float3(3, 0, 4)) * dot(float2(1, 2), float2(3, 4)) - length(float2(3, 4));\n");
  ASSERT_TRUE(p.Ok) << p.Messages;
  EXPECT_NE(p.Messages.find("t.fx(4): warning: initial value of 'Light'"), std::string::npos) << p.Messages;
  // Elements is 0 for a parameter that is not an array, and Bytes covers the whole parameter:
  // Bones is 2 elements of 4 x 3 floats, 2 * 12 * 4 = 96. A string has no bytes in Data, and a
  // texture has room for one pointer, so its size follows the platform.
  struct Expected {
    const char* Name;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows, Columns, Elements, Bytes;
  } expected[] = {
      {"WorldViewProj", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 0, 64},
      {"Bones", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 3, 2, 96},
      {"Light", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 0, 12},
      {"Tint", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, 16},
      {"Scaled", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, 4},
      {"Count", D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0, 4},
      {"Enabled", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 0, 4},
      {"Pair", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 2, 0, 8},
      {"Broadcast", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 3, 12},
      {"Sized", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 4, 16},
      {"Together", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, 4},
      {"Packed", D3DXPC_STRUCT, D3DXPT_VOID, 1, 1, 0, 16},
      {"Name", D3DXPC_OBJECT, D3DXPT_STRING, 1, 1, 0, 0},
      {"Map", D3DXPC_OBJECT, D3DXPT_TEXTURE2D, 1, 1, 0, sizeof(void*)},
      {"Templated", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 0, 12},
      {"Direction", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 0, 12},
  };
  // This has to stop the test, because the loop indexes the parameters by table row. The source
  // declares 17 globals and the table has 16 rows, Hidden being the one left out.
  ASSERT_EQ(p.Model.Parameters.size(), std::size(expected)) << "static globals are not parameters";
  for (size_t i = 0; i < std::size(expected); ++i) {
    const EffectParameter& q = p.Model.Parameters[i];
    const Expected& e = expected[i];
    EXPECT_EQ(q.Name, e.Name);
    EXPECT_EQ(q.Type.Class, e.Class) << e.Name;
    EXPECT_EQ(q.Type.Type, e.Type) << e.Name;
    EXPECT_EQ(q.Type.Rows, e.Rows) << e.Name;
    EXPECT_EQ(q.Type.Columns, e.Columns) << e.Name;
    EXPECT_EQ(q.Type.Elements, e.Elements) << e.Name;
    EXPECT_EQ(q.Type.Bytes(), e.Bytes) << e.Name;
  }
  const EffectModel& m = p.Model;
  EXPECT_EQ(m.Parameters[0].Semantic, "WORLDVIEWPROJECTION");
  // Tint is declared through the macro. The commas inside float4(...) are protected by its
  // parentheses, so the whole constructor arrives as one macro argument.
  EXPECT_FLOAT_EQ(FloatAt(*m.FindParameter("Tint"), 1), 0.5f);
  // Hidden is no parameter, yet its value is known to later initialisers: 2 * 3 = 6.
  EXPECT_FLOAT_EQ(FloatAt(*m.FindParameter("Scaled"), 0), 6.0f);
  EXPECT_EQ(IntAt(*m.FindParameter("Count"), 0), 16);
  EXPECT_EQ(IntAt(*m.FindParameter("Enabled"), 0), 1);
  // A single value without braces fills every element, so the last of the three is 7 as well.
  EXPECT_FLOAT_EQ(FloatAt(*m.FindParameter("Broadcast"), 2), 7.0f);
  // Struct members lie one after another without padding: a is value 0 and b is values 1 to 3, so
  // value 3 is b.z.
  EXPECT_FLOAT_EQ(FloatAt(*m.FindParameter("Packed"), 3), 4.0f);
  EXPECT_TRUE(m.FindParameter("Together")->Shared);
  EXPECT_EQ(m.FindParameter("Name")->Strings, std::vector<std::string>{"hello"});
  // normalize(3, 0, 4) is (0.6, 0, 0.8), the dot product is 1 * 3 + 2 * 4 = 11 and the length is
  // 5. That gives x = 0.6 * 11 - 5 = 1.6, and z = 3.8 below.
  EXPECT_FLOAT_EQ(FloatAt(*m.FindParameter("Direction"), 0), 0.6f * 11 - 5);
  EXPECT_FLOAT_EQ(FloatAt(*m.FindParameter("Direction"), 2), 0.8f * 11 - 5);
}

TEST(EffectParserTest, AnnotationsOfEveryValueKind) {
  Parsed p = Parse(
      "float Gain <string UIName = \"Gain\" \" (x)\"; float UIMin = -1.5; int Steps = 3; bool Visible = false;\n"
      "            float3 Direction = {0, 1, 0}; float2 Range = float2(1, 2);> = 0.5;\n"
      "technique T <string Script = \"Technique=T;\";> { pass P <int Order = 2;> { } }\n");
  ASSERT_TRUE(p.Ok) << p.Messages;
  const EffectParameter& gain = p.Model.Parameters[0];
  // The checks below index the annotations in the order they were written, so a wrong count must
  // end the test here.
  ASSERT_EQ(gain.Annotations.size(), 6u);
  // Adjacent string literals join into one, as in C.
  EXPECT_EQ(gain.Annotations[0].Strings[0], "Gain (x)");
  EXPECT_FLOAT_EQ(FloatAt(gain.Annotations[1], 0), -1.5f);
  EXPECT_EQ(IntAt(gain.Annotations[2], 0), 3);
  EXPECT_EQ(IntAt(gain.Annotations[3], 0), 0);
  EXPECT_FLOAT_EQ(FloatAt(gain.Annotations[4], 1), 1.0f);
  EXPECT_FLOAT_EQ(FloatAt(gain.Annotations[5], 1), 2.0f);
  // The parameter's own value comes after the closing bracket of its annotations and is stored
  // apart from theirs.
  EXPECT_FLOAT_EQ(FloatAt(gain, 0), 0.5f);
  ASSERT_EQ(p.Model.Techniques.size(), 1u);
  EXPECT_EQ(p.Model.Techniques[0].Annotations[0].Strings[0], "Technique=T;");
  EXPECT_EQ(IntAt(p.Model.Techniques[0].Passes[0].Annotations[0], 0), 2);
}

TEST(EffectParserTest, SamplerStateBlocksInEveryForm) {
  Parsed p = Parse(
      "texture Diffuse;\n"
      "sampler2D A = sampler_state { Texture = <Diffuse>; MinFilter = Linear; AddressU = Clamp; };\n"
      "Sampler2D B = sampler_state { texture = (Diffuse); BorderColor = 0xff00ff00; MipMapLodBias = -1; };\n"
      "samplerCUBE C : register(s3) = sampler_state { Texture = Diffuse; Filter = MIN_MAG_MIP_LINEAR; };\n"
      "sampler D;\n"
      "static sampler2D E = sampler_state { MinFilter = Point; };\n");
  ASSERT_TRUE(p.Ok) << p.Messages;
  const EffectModel& m = p.Model;
  EXPECT_EQ(m.FindParameter("A")->Type.Type, D3DXPT_SAMPLER2D);
  EXPECT_EQ(m.FindParameter("B")->Type.Type, D3DXPT_SAMPLER2D) << "object type names ignore case";
  EXPECT_EQ(m.FindParameter("C")->Type.Type, D3DXPT_SAMPLERCUBE);
  ASSERT_EQ(m.FindParameter("A")->States.size(), 3u);
  // The texture is written as <Diffuse> in A and (Diffuse) in B. Both leave the bare name as the
  // expression's text, so later code need not know which brackets were used.
  EXPECT_EQ(m.FindParameter("A")->States[0].Expression.Text, "Diffuse");
  EXPECT_EQ(m.FindParameter("B")->States[0].Expression.Text, "Diffuse");
  EXPECT_EQ(m.FindParameter("C")->States[1].Name, "Filter") << "kept; the effect warns when it loads";
  ASSERT_TRUE(m.FindParameter("E")) << "GLSL has no static samplers: E is a parameter";
  EXPECT_EQ(m.ShaderSource.find("static"), std::string::npos);
  // Samplers are listed in declaration order with the register they asked for, or -1 when they
  // named none. Only C has register(s3), hence 3.
  std::vector<std::pair<std::string, int>> samplers{{"A", -1}, {"B", -1}, {"C", 3}, {"D", -1}, {"E", -1}};
  EXPECT_EQ(m.Samplers, samplers);
  // The compiler sees plain sampler declarations, no texture, no state block, no register.
  EXPECT_EQ(m.ShaderSource.find("sampler_state"), std::string::npos) << m.ShaderSource;
  EXPECT_EQ(m.ShaderSource.find("texture"), std::string::npos) << m.ShaderSource;
  // B is spelled Sampler2D in the effect. GLSL is case-sensitive, so the text passed on has to use
  // the lower-case keyword.
  EXPECT_NE(m.ShaderSource.find("sampler2D B"), std::string::npos) << m.ShaderSource;
  EXPECT_EQ(m.ShaderSource.find("register"), std::string::npos) << m.ShaderSource;
}

TEST(EffectParserTest, PassStatesAndShaderAssignments) {
  // The source mixes upper and lower case in its keywords and leaves the technique unnamed, and
  // both must be accepted.
  Parsed p = Parse(
      "bool Blend = true;\n"
      "float4 PS(uniform float k, float2 uv : TEXCOORD0) : COLOR { return k; }\n"
      "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
      "VertexShader Shaders[2] = { compile vs_2_0 VS(), compile vs_1_1 VS() };\n"
      "int Which = 1;\n"
      "TECHNIQUE { Pass {\n"
      "  AlphaBlendEnable = <Blend>;\n"
      "  ColorWriteEnable = RED | GREEN;\n"
      "  MinFilter[1] = Point;\n"
      "  ZFunc = (Blend ? 4 : 8);\n"
      "  VertexShader = (Shaders[Which]);\n"
      "  PixelShader = compile ps_2_0 PS(2.5);\n"
      "} pass Second { VertexShader = NULL; PixelShader = asm { ps_1_1 mov r0, c0 }; } }\n");
  ASSERT_TRUE(p.Ok) << p.Messages;
  ASSERT_EQ(p.Model.Techniques.size(), 1u);
  const EffectTechnique& t = p.Model.Techniques[0];
  EXPECT_EQ(t.Name, "");
  ASSERT_EQ(t.Passes.size(), 2u);
  const std::vector<StateAssignment>& s = t.Passes[0].States;
  // States keep the order in which the pass assigns them, and the checks below rely on it.
  ASSERT_EQ(s.size(), 6u);
  // State values are kept as expression trees and not reduced to numbers. Blend and Which are
  // parameters whose values can change after the parse, so a number worked out here could go
  // stale.
  EXPECT_EQ(s[0].Expression.Type, ExpressionNode::Name);
  EXPECT_EQ(s[1].Expression.Type, ExpressionNode::Binary);
  // The index in brackets after a state name selects a stage, here MinFilter[1], and is stored
  // beside the expression.
  EXPECT_EQ(s[2].Index, 1);
  EXPECT_EQ(s[3].Expression.Type, ExpressionNode::Conditional);
  EXPECT_EQ(s[4].Expression.Type, ExpressionNode::Index);
  EXPECT_EQ(s[5].Form, StateAssignment::Compile);
  EXPECT_EQ(s[5].Profile, "ps_2_0");
  EXPECT_EQ(s[5].Entry, "PS");
  // PS has two parameters, but compile passes only the uniform one: 2.5 goes to k, while uv comes
  // from the rasteriser.
  EXPECT_EQ(s[5].Arguments.size(), 1u);
  EXPECT_EQ(p.Model.FindParameter("Shaders")->Shaders.size(), 2u);
  EXPECT_EQ(t.Passes[1].Name, "Second");
  // NULL is a valid assignment with a form of its own. The asm block beside it is recorded as
  // unsupported and does not fail the parse.
  EXPECT_EQ(t.Passes[1].States[0].Form, StateAssignment::Null);
  EXPECT_EQ(t.Passes[1].States[1].Form, StateAssignment::Unsupported);
  ASSERT_TRUE(p.Model.FindFunction("PS"));
  EXPECT_TRUE(p.Model.FindFunction("PS")->Parameters[0].Uniform);
  EXPECT_EQ(p.Model.ShaderSource.find("technique"), std::string::npos);
  EXPECT_EQ(p.Model.ShaderSource.find("VertexShader"), std::string::npos);
}

TEST(EffectParserTest, RewritesWhatTheCompilerGetsWrong) {
  // The sampler s is declared nowhere, and the parse still succeeds: names inside function bodies
  // are left for the shader compiler to resolve.
  Parsed p = Parse("float4 PS() : COLOR { return fmod(-1.5, 1) + 1.xxxx + texCUBEproj(s, 0.5.xxxx); }\n");
  ASSERT_TRUE(p.Ok) << p.Messages;
  const std::string& s = p.Model.ShaderSource;
  EXPECT_NE(s.find("dx9_fmod(-1.5, 1)"), std::string::npos) << s;
  // In 1.xxxx a tokenizer can take "1." as the number and lose the swizzle. Parentheses around the
  // literal keep the two apart.
  EXPECT_NE(s.find("(1).xxxx"), std::string::npos) << s;
  EXPECT_NE(s.find("dx9_texCUBEproj(s, (0.5).xxxx)"), std::string::npos) << s;
  const EffectFunction& f = p.Model.Functions[0];
  EXPECT_EQ(s.substr(f.NameBegin, 2), "PS") << "offsets follow the rewritten text";
  // The name stands before the rewrites, so only the end shows whether offsets moved with them.
  // The two prefixes add 4 characters each and the two pairs of parentheses 2 each, 12 in all. End
  // is one past the closing brace.
  EXPECT_EQ(s[f.End - 1], '}');
}

std::string Repeated(const std::string& text, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += text;
  return s;
}

TEST(EffectParserTest, SyntaxErrorsNameTheirLine) {
  struct Case {
    std::string Source;
    const char* Message;
  } cases[] = {
      {"float a;\nfloat4 b = ;\n", "t.fx(2): error: syntax error"},
      {"float a\nfloat b;\n", "t.fx(2): error:"},
      {"\n\nnotatype x;\n", "t.fx(3): error: unknown type 'notatype'"},
      {"technique T { pass P { ZEnable = true } }\n", "t.fx(1): error: syntax error: expected ';'"},
      {"technique T { pas P { } }\n", "expected 'pass'"},
      {"float4 f() : COLOR { return 1;\n", "t.fx(1): error: syntax error: ';' ends the file inside unbalanced brackets"},
      {"sampler s = { Texture = <t>; };\n", "expected sampler_state"},
      {"float a[0];\n", "invalid array size"},
      // Sizes whose byte count passed 2^32 wrapped to nothing, and the value was written through a null buffer.
      {"float4x4 b[65536][1024];\n", "t.fx(1): error: array too large"},
      {"struct S { float4x4 m[65536]; };\nS s[65536];\n", "t.fx(2): error: array too large"},
      {"struct S { float4x4 m[65536]; float4x4 n[65536]; float4x4 o[65536]; float4x4 p[65536]; float q; };\n",
       "struct too large"},
      {"string s[4096][4096];\n", "array too large"},
      {"SamplerState s;\n", "Direct3D 10"},
      {"float deep = " + std::string(50000, '(') + "1" + std::string(50000, ')') + ";\n", "nested too deeply"},
      {"float chain = " + Repeated("1 ? ", 50000) + "1;\n", "nested too deeply"},
      {"float4 v = 1; float swizzled = v" + Repeated(".x", 40000) + ";\n", "nested too deeply"},
      {Repeated("struct { ", 40000) + "float f; " + Repeated("} m; ", 39999) + "} v;\n", "structs nested too deeply"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.Source);
    EXPECT_FALSE(p.Ok) << c.Source;
    EXPECT_NE(p.Messages.find(c.Message), std::string::npos) << c.Source << "\n" << p.Messages;
  }
}

// A chain of 40,000 binary operators overflowed the stack of the evaluator: chains take no depth at all.
TEST(EffectParserTest, LongOperatorChainsEvaluate) {
  // Puts op between the terms and none at the end: chain("1", "+", 3) gives 1+1+1. It needs at
  // least one term.
  auto chain = [](const std::string& term, const std::string& op, int terms) {
    return term + Repeated(op + term, terms - 1);
  };
  // The second chain starts at 6 and subtracts 6 another 39999 times, giving -6 * 39998. The third
  // needs grouping from the left: 10 - 2 - 6 = 2, plus 8 / 4 / 2 = 1, minus 2 is 1. In the last,
  // each comparison yields 1, which equals the next 1.
  struct Case {
    std::string Expression;
    float Value;
  } cases[] = {{chain("1", "+", 40000), 40000.0f},
               {chain("2 * 3", " - ", 40000), -6.0f * 39998},
               {"10 - 2 - 3 * 2 + 8 / 4 / 2 - (1 + 1)", 1.0f},
               {chain("1", " == ", 40000), 1.0f}};
  for (const Case& c : cases) {
    Parsed p = Parse("float f = " + c.Expression + ";\n");
    ASSERT_TRUE(p.Ok) << p.Messages;
    // Exact comparison works because every intermediate result is a whole number small enough for
    // a float to hold.
    EXPECT_EQ(FloatAt(p.Model.Parameters[0], 0), c.Value) << c.Expression.substr(0, 40);
  }
}

// Structs defined inside members are read by recursion (40,000 levels overflowed the stack): 100 levels are read.
TEST(EffectParserTest, StructsNestUpToTheBound) {
  // The outermost struct closes with the variable v and the inner ones with a member m, hence
  // levels - 1. nested(2) gives struct { struct { float f; } m; } v;
  auto nested = [](int levels) {
    return Repeated("struct { ", levels) + "float f; " + Repeated("} m; ", levels - 1) + "} v;\n";
  };
  Parsed deepest = Parse(nested(100));
  ASSERT_TRUE(deepest.Ok) << deepest.Messages;
  ASSERT_EQ(deepest.Model.Parameters.size(), 1u);
  EXPECT_EQ(deepest.Model.Parameters[0].Type.Members.size(), 1u);
  // One level more than the source above, so the pair pins the limit from both sides.
  Parsed past = Parse(nested(101));
  EXPECT_FALSE(past.Ok);
  EXPECT_NE(past.Messages.find("t.fx(1): error: syntax error: structs nested too deeply (at most 100 levels)"),
            std::string::npos)
      << past.Messages;
}

TEST(EffectParserTest, ArraysUpToTheBoundsKeepTheirValues) {
  Parsed p = Parse("float4 a[256][256] = {1, 2, 3, 4};\nfloat4x4 m[65536];\n");
  ASSERT_TRUE(p.Ok) << p.Messages;
  ASSERT_EQ(p.Model.Parameters.size(), 2u);
  // Dimensions are flattened: 256 * 256 = 65536 elements of 16 bytes, which is the 2^20 bytes
  // checked next.
  EXPECT_EQ(p.Model.Parameters[0].Type.Elements, 65536u);
  EXPECT_EQ(p.Model.Parameters[0].Data.size(), 1u << 20);
  EXPECT_EQ(FloatAt(p.Model.Parameters[0], 3), 4.0f);
  // A brace list shorter than the array leaves the rest zero. Only a single value without braces
  // is repeated, as Broadcast shows above.
  EXPECT_EQ(FloatAt(p.Model.Parameters[0], 4), 0.0f);
  EXPECT_EQ(p.Model.Parameters[1].Data.size(), 4u << 20);
}

TEST(EffectParserTest, EveryTruncationOfAnEffectFailsCleanly) {
  const std::string source =
      "float4x4 M : WORLD <string UIName = \"m\";>;\n"
      "texture T; sampler2D S = sampler_state { Texture = <T>; MinFilter = Linear; };\n"
      "struct V { float4 p : POSITION; float2 t : TEXCOORD0; };\n"
      "V VS(V i) { V o = i; o.p = mul(i.p, M); return o; }\n"
      "float4 PS(V i, uniform float k) : COLOR { return tex2D(S, i.t) * k; }\n"
      "technique Main < int n = 1; > { pass P0 { CullMode = (1 + 1); VertexShader = compile vs_2_0 VS();\n"
      "  PixelShader = compile ps_2_0 PS(0.5); } }\n";
  // The whole text must parse first, or the failures of its prefixes would say nothing about
  // truncation.
  ASSERT_TRUE(Parse(source).Ok);
  for (size_t n = 0; n < source.size(); ++n) {
    Parsed p = Parse(source.substr(0, n));
    // Some prefixes are valid effects, such as the empty one or one that ends after a complete
    // declaration, so success is allowed. What matters is that a failure explains itself and that
    // no prefix crashes the parser.
    if (!p.Ok) {
      EXPECT_NE(p.Messages.find("error"), std::string::npos) << "prefix " << n;
    }
  }
  std::string garbage;
  // The literal has 12 characters and its terminating zero makes 13, so index 12 puts a zero byte
  // into the text. 7919 leaves 2 when divided by 13, so the index moves on by 2 and visits all 13
  // positions before it repeats.
  for (int i = 0; i < 4000; ++i) garbage += "{(<[;=\"x1.#\n"[(i * 7919) % 13];
  Parsed p = Parse(garbage);
  EXPECT_FALSE(p.Ok);
}

} // namespace
