#include <iostream>

#include "Content/Tool/ContentTool.h"

int main(int argc, char** argv)
{
    return RunContentTool(argc, argv, std::cout, std::cerr);
}
