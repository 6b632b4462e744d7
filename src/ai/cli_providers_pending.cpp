// Stand-in until the command-line tool runners are part of the build: the provider is reported as
// not available instead of pretending to answer.
#include "ai/cli_providers.h"

#include <string>

namespace zelvra {

Result<AiReply> call_cli_provider(std::string_view provider, std::string_view, std::string_view, std::string_view,
                                  std::string_view) {
  return Error{"El proveedor " + std::string(provider) + " aún no está disponible en esta versión."};
}

}  // namespace zelvra
