#include "app/run_app.h"

#include <cstdio>

namespace quenlow::app {

void run_app(int, char**)
{
    std::fputs("[lib] error while running application: the window shell is not built yet\n", stderr);
}

}  // namespace quenlow::app
