#include <gtk/gtk.h>

namespace quenlow::shell {

// True when GTK could open a display.
bool init_gtk(int& argc, char**& argv)
{
    return gtk_init_check(&argc, &argv) != FALSE;
}

}  // namespace quenlow::shell
