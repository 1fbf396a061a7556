// Rafflescope, the prize draw display program.
#include "apps/rafflescope/uMainRafflescope.h"
#include "core/settings/TProgramBlock.h"

int main(int argc, char **argv)
{
    return TProgramBlock::Run(argc, argv, RafflescopeProgram());
}
