/*
 * Runs the tool between creating and destroying the file system it needs.
 */
#include <iostream>

#include "Content/Tool/ContentTool.h"
#include "Runtime/Files/FileSystem.h"

int main(int argc, char** argv)
{
    CreateFileSystem();
    const int result = RunContentTool(argc, argv, std::cout, std::cerr);
    DestroyFileSystem();
    return result;
}
