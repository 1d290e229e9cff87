#include "app/run_app.h"

int main(int argc, char** argv)
{
    quenlow::app::run_app(argc, argv);
    return 0;
}
