#include "shell/shell.h"

namespace cy {
void registerShellTypes() {}
}  // namespace cy
