// The game shell: saved progress, level selection and loading, the menu.
#pragma once

namespace cy {
void registerShellTypes();
}
