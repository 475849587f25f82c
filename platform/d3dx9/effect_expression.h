#pragma once
// Constant expressions of effect files: initialisers, annotation values, state values and compile arguments.
// Values are flat lists of floats (vectors and matrices component by component, row after row).
#include <functional>
#include <string>
#include <vector>

#include "platform/d3dx9/effect_lexer.h"

struct ExpressionNode {
  enum Kind { Number, Name, String, Unary, Binary, Conditional, Call, Cast, List, Index, Swizzle };
  Kind Type = Number;
  double Value = 0;
  std::string Text; // name, unary operator, called function, cast type, swizzle, string contents
  // Binary: a left-to-right chain of operands joined by Operators[i] between Children[i] and Children[i + 1], kept
  // flat so that a long chain costs no depth of recursion to evaluate, copy or destroy.
  std::vector<ExpressionNode> Children;
  std::vector<std::string> Operators;
};

// Parses one expression starting at tokens[at]; stops before ',', ';', ')', '}', ']' or, when
// `stopAtGreater` is set, '>'. False with a message on a syntax error.
bool ParseExpression(const std::vector<EffectToken>& tokens, size_t& at, ExpressionNode& node, std::string& error,
                     bool stopAtGreater = false);

// Resolves a name: its value and its number of array elements (0 or 1 for a plain value).
using ExpressionLookup = std::function<bool(const std::string& name, std::vector<double>& values, unsigned& elements)>;

// Evaluates with the names resolved by `lookup`; false with a message when something cannot be evaluated.
bool EvaluateExpression(const ExpressionNode& node, const ExpressionLookup& lookup, std::vector<double>& values,
                        std::string& error);
