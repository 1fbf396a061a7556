// Turnvista, the entry statistics program.
#include "apps/turnvista/uMainTurnvista.h"
#include "core/startup/TProgramBlock.h"

int main(int argc, char **argv)
{
    return TProgramBlock::Run(argc, argv, TurnvistaProgram());
}
