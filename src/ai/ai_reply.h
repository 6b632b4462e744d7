#pragma once
#include <string>
namespace zelvra {
// The answer of an AI provider: the model's text and the label naming provider and model.
struct AiReply {
  std::string text;
  std::string proveedor;
};
}  // namespace zelvra
