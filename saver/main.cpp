/*
 * Entry point: hands the whole run and its exit code to RunSaver.
 */
#include "saver/SaverMain.h"

int main(int argc, char** argv)
{
    return RunSaver(argc, argv);
}
