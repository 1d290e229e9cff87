/*
 * Stores the arguments first so that run_app and its helpers can read them.
 */
#include "app/command_line.h"
#include "app/run_app.h"

int main(int argc, char** argv)
{
    quenlow::app::CommandLine::store(argc, argv);
    quenlow::app::run_app();
    return 0;
}
