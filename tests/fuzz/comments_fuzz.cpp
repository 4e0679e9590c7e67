// An organism's comments file "ZMComments.txt" in the data root.
#include "engine/explorer/root_explorer.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zm_fuzz::inputfile("root/Human/ZMComments.txt", data, size);
    DirRootMember member;
    member.name = "Human";
    member.ReadComments(zm_fuzz::folder() + "/root/");
    return 0;
}
