// Type-tree blobs as serialized files store them in their metadata: the input's first byte picks
// the file version (and byte order) of the layout, the rest is the stored tree. A tree that reads
// is walked through every cursor step and written back in the same layout.
#include <vector>

#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Serialize/Transfer/TypeTreeStorage.h"
#include "Testing/Fuzz/TypeTreeFuzzLayouts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TypeTreeFuzzLayout layout = TypeTreeFuzzLayoutOf(data[0]);
    TypeTree tree;
    const uint8_t* cursor = data + 1;
    if (!ReadTypeTree(tree, cursor, data + size, layout.fileVersion, layout.swap))
        return 0;
    for (int32_t index = 0; index < int32_t(tree.GetNodes().size()); ++index)
    {
        const TypeTreeCursor node(&tree, index);
        (void)node.Name();
        (void)node.Type();
        (void)node.GetByteOffset();
        (void)node.FirstChild();
        (void)node.NextSibling();
        (void)node.Parent();
        (void)node.LastChild();
    }
    std::vector<uint8_t> written;
    AppendTypeTree(tree, written, layout.fileVersion, layout.swap);
    return 0;
}
