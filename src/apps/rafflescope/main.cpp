// Rafflescope, the prize draw display program.
#include "apps/rafflescope/uMainRafflescope.h"
#include "core/startup/TProgramBlock.h"

int main(int argc, char **argv)
{
    return TProgramBlock::Run(argc, argv, RafflescopeProgram());
}
