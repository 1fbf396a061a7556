// Wicketeer, the door control program.
#include "apps/wicketeer/uMainWicketeer.h"
#include "core/startup/TProgramBlock.h"

int main(int argc, char **argv)
{
    return TProgramBlock::Run(argc, argv, WicketeerProgram());
}
