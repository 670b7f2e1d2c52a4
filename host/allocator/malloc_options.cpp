// The program allocates through jemalloc (linked in place of the C library's allocator), which
// reads its options from this variable before the first allocation. Its heaps are backed with
// transparent huge pages where the kernel allows them: an import of 20,000 members touches
// some 15 MB of fresh memory, SQLite's page cache most of it, and a fault for every 4 KiB page
// of that cost more than the inserts themselves on a virtual machine.
extern "C" {
const char* malloc_conf = "thp:always,metadata_thp:always";
}
