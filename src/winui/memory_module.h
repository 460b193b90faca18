// The memory module: a loader that maps a DLL image held in the program's own
// data into the process by hand, the way the system loader maps a DLL file. It
// checks the headers, reserves memory for the image, copies the headers and the
// sections, applies the base relocations, binds the imports through the system
// loader, runs the DLL entry point and finds exports by name.
//
// The image format is the one of the process the loader is compiled into: PE32
// (machine i386) in the 32-bit program, PE32+ (machine x86-64) in the 64-bit
// build. The parser understands both; an object accepts only the machine it was
// made for (by default the running process's), so an image of the other kind is
// refused by parseHeaders.
//
// Parsing, mapping, relocation, export lookup and the walk over the import
// tables work on byte buffers and are portable (this file and
// memory_module.cpp, no platform headers). Reserving memory, binding imports
// through the system loader and calling the entry point are the platform steps
// (memory_module_win.cpp).
//
// Bounds: every offset the image gives (the headers' position, the section
// table, raw data, relocation blocks and entries, import descriptors, lookup and
// address tables, names, the export directory and its tables) is checked
// against the image bytes or the mapped size before it is read or written. A
// malformed or hostile image is refused with false (or, for export lookup,
// with 0); no step reads or writes outside the buffers it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// PE/COFF records in the widths and meanings the format gives them. They are
// decoded field by field from little-endian bytes, never laid over the bytes.
namespace pe {

constexpr std::uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr std::uint32_t kNtSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kMagicPe32 = 0x010B;
constexpr std::uint16_t kMagicPe32Plus = 0x020B;
constexpr std::uint16_t kOptionalHeaderSizePe32 = 224;
constexpr std::uint16_t kOptionalHeaderSizePe32Plus = 240;
constexpr std::uint16_t kFileExecutableImage = 0x0002;
constexpr std::uint16_t kFileDll = 0x2000;
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDirectoryCount = 16;
constexpr std::size_t kExportDirectory = 0;
constexpr std::size_t kImportDirectory = 1;
constexpr std::size_t kRelocationDirectory = 5;
constexpr int kRelocAbsolute = 0;
constexpr int kRelocHighLow = 3;
constexpr int kRelocDir64 = 10;

// The machine of the process this file is compiled into; 0 on any other
// processor (every image is then refused by default).
#if defined(__i386__) || defined(_M_IX86)
constexpr std::uint16_t kHostMachine = kMachineI386;
#elif defined(__x86_64__) || defined(_M_X64)
constexpr std::uint16_t kHostMachine = kMachineAmd64;
#else
constexpr std::uint16_t kHostMachine = 0;
#endif

// IMAGE_DOS_HEADER, 64 bytes.
struct DosHeader {
    std::uint16_t e_magic, e_cblp, e_cp, e_crlc, e_cparhdr, e_minalloc, e_maxalloc, e_ss, e_sp,
        e_csum, e_ip, e_cs, e_lfarlc, e_ovno;
    std::uint16_t e_res[4];
    std::uint16_t e_oemid, e_oeminfo;
    std::uint16_t e_res2[10];
    std::uint32_t e_lfanew;
};

// IMAGE_FILE_HEADER, 20 bytes.
struct FileHeader {
    std::uint16_t machine;
    std::uint16_t numberOfSections;
    std::uint32_t timeDateStamp;
    std::uint32_t pointerToSymbolTable;
    std::uint32_t numberOfSymbols;
    std::uint16_t sizeOfOptionalHeader;
    std::uint16_t characteristics;
};

// IMAGE_DATA_DIRECTORY.
struct DataDirectory {
    std::uint32_t virtualAddress;
    std::uint32_t size;
};

// IMAGE_OPTIONAL_HEADER32 (224 bytes) or IMAGE_OPTIONAL_HEADER64 (240 bytes):
// the fields that are 64 bits wide in PE32+ are held at that width for both;
// baseOfData exists in PE32 only (0 for PE32+).
struct OptionalHeader {
    std::uint16_t magic;
    std::uint8_t majorLinkerVersion, minorLinkerVersion;
    std::uint32_t sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData;
    std::uint32_t addressOfEntryPoint, baseOfCode, baseOfData;
    std::uint64_t imageBase;
    std::uint32_t sectionAlignment, fileAlignment;
    std::uint16_t majorOperatingSystemVersion, minorOperatingSystemVersion;
    std::uint16_t majorImageVersion, minorImageVersion;
    std::uint16_t majorSubsystemVersion, minorSubsystemVersion;
    std::uint32_t win32VersionValue, sizeOfImage, sizeOfHeaders, checkSum;
    std::uint16_t subsystem, dllCharacteristics;
    std::uint64_t sizeOfStackReserve, sizeOfStackCommit, sizeOfHeapReserve, sizeOfHeapCommit;
    std::uint32_t loaderFlags, numberOfRvaAndSizes;
    DataDirectory dataDirectory[kDirectoryCount];
};

// IMAGE_NT_HEADERS32 / IMAGE_NT_HEADERS64.
struct NtHeaders {
    std::uint32_t signature;
    FileHeader fileHeader;
    OptionalHeader optionalHeader;
};

// IMAGE_SECTION_HEADER, 40 bytes.
struct SectionHeader {
    std::uint8_t name[8];
    std::uint32_t virtualSize;
    std::uint32_t virtualAddress;
    std::uint32_t sizeOfRawData;
    std::uint32_t pointerToRawData;
    std::uint32_t pointerToRelocations;
    std::uint32_t pointerToLinenumbers;
    std::uint16_t numberOfRelocations;
    std::uint16_t numberOfLinenumbers;
    std::uint32_t characteristics;
};

}  // namespace pe

// What binds imports: the system loader in the program, a recording stand-in
// in the tests and the fuzz target.
class ImportBinder {
  public:
    virtual ~ImportBinder() = default;
    // A handle of the named DLL (zero-terminated, inside the image), loading it
    // when it is not yet in the process; null when it cannot be had.
    virtual void* library(const char* name) = 0;
    // The address of an import of that DLL: by name when `name` is not null,
    // otherwise by `ordinal`; 0 when the DLL does not supply it.
    virtual std::uint64_t symbol(void* library, const char* name, std::uint16_t ordinal) = 0;
};

class MemoryModule {
  public:
    // Images larger than this once mapped are refused.
    static constexpr std::size_t kMaxImageSize = std::size_t{256} << 20;

    // Empty: image base 0, every header field 0, no sections. The object
    // accepts images of `machine` (pe::kMachineI386 or pe::kMachineAmd64).
    explicit MemoryModule(std::uint16_t machine = pe::kHostMachine) : machine_(machine) {}
    // Copies are deep: records and section list are copied; the mapped image
    // is not (both objects then name the same image).
    MemoryModule(const MemoryModule&) = default;
    MemoryModule& operator=(const MemoryModule&) = default;

    // The operations in their slot order.

    // Frees the header records and the section list (all fields 0 again). The
    // mapped image and the image base are left alone: the image stays in place.
    void release();
    // A new object with copies of all records and the same image base.
    MemoryModule copy() const;
    // Maps a DLL image held in `count` bytes at `bytes` into the process,
    // relocates it (also when it lands at its preferred address), binds its
    // imports and, for a DLL, calls its entry point with process attach
    // (module handle = the image address). True when the image is mapped and
    // initialised. False, with nothing left mapped, when an image is already
    // loaded, the headers are refused, no memory can be had, an image without
    // relocations cannot lie at its preferred address, a relocation or import
    // is malformed, an import cannot be bound, or the entry point answers 0
    // (after a second call with process detach). DLLs bound for the image
    // stay loaded. Platform step.
    bool load(const void* bytes, std::size_t count);
    // When an image is loaded: a DLL's entry point is called with process
    // detach, the image memory is released and the image base becomes 0.
    // Platform step.
    void unload();
    // The address of the export `name` (exact, case-sensitive) of the loaded
    // image, or 0: nothing loaded, no export directory, no such name, or a
    // forwarded export (which names another DLL's export instead of an address).
    std::uintptr_t findExport(const char* name) const;
    // The image base + AddressOfEntryPoint, or 0 when nothing is loaded or the
    // image has no entry point.
    std::uintptr_t entryPoint() const;
    // The address of the mapped image; 0 while nothing is loaded.
    std::uintptr_t imageBase() const { return imageBase_; }
    // Reads and checks the headers of the image in `count` bytes at `bytes`;
    // true when they are acceptable. The DOS header record is filled as soon as
    // the first 64 bytes exist, the NT headers record once they are in range.
    // Refused: fewer than 64 bytes; no "MZ"; NT headers or section table beyond
    // the bytes or the headers' size; no "PE\0\0"; another machine than the
    // object's; no executable-image flag; an optional header whose size or
    // magic is not the one of the machine (224 and PE32 for i386, 240 and PE32+
    // for x86-64); a section alignment that is not a power of two; headers
    // larger than the bytes; a section whose raw data extends past the bytes
    // or which would be mapped over the headers; a mapped size of 0 or above
    // kMaxImageSize; an entry point outside the mapped image.
    bool parseHeaders(const void* bytes, std::size_t count);
    // The number of bytes to reserve for the mapped image: the largest of the
    // headers' size and every section's end (virtual address + the larger of its
    // virtual and raw size), each rounded up to the section alignment; equal to
    // SizeOfImage for a well-formed image. 0 before a successful parseHeaders.
    std::size_t imageSize() const;
    // The smallest multiple of `alignment` that is not below `value`; the value
    // itself for an alignment of 0; 0 when the result would not fit in 64 bits.
    static std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment);
    // Copies the headers and every section's raw data (in table order, up to the
    // first section with virtual address 0) from the parsed image bytes into
    // `image`, `size` bytes that must be zero and at least imageSize(); then
    // reads the records again from the mapped headers. False when the bytes or
    // the buffer do not hold what the headers say.
    bool mapImage(unsigned char* image, std::size_t size, const unsigned char* bytes,
                  std::size_t count);
    // Applies the base relocations of the mapped `image` (`size` bytes) for the
    // image lying at `address`: the displacement from the preferred address is
    // added to every full 32-bit (and, in PE32+, 64-bit) relocated value, with
    // wrap-around. The block walk stays inside the relocation directory and
    // ends at its end or at an all-zero block header (page address and size 0);
    // a block of page address 0 is applied like any other (an image with a
    // section alignment below the page size has relocated values there). Other
    // entry types are passed over. False for a directory, block or entry
    // outside the image.
    bool relocate(unsigned char* image, std::size_t size, std::uint64_t address) const;
    // Binds the imports of the mapped `image` through the system loader; true
    // when every import was bound (also when there are none). Platform step.
    bool resolveImports(unsigned char* image, std::size_t size) const;

    // Portable helpers of the steps above.

    // The import walk of resolveImports with any binder: for each import
    // descriptor (up to the first with FirstThunk 0), the DLL by its name, then
    // each import of its lookup table (or of the address table itself when the
    // lookup table is absent) by name or ordinal, its address written into the
    // address table. False at the first DLL or import the binder cannot supply,
    // and for any descriptor, table, name or address outside the image or too
    // wide for its slot.
    bool bindImports(unsigned char* image, std::size_t size, ImportBinder& binder) const;
    // The offset of export `name` in `image`, `size` bytes mapped by this
    // object (its records give the export directory), or 0: no export
    // directory, no such name, a forwarded export, or a table, name or function
    // outside the image.
    std::uint32_t exportOffset(const unsigned char* image, std::size_t size,
                               const char* name) const;
    // The data directory `index` of the parsed headers; empty beyond
    // NumberOfRvaAndSizes.
    pe::DataDirectory directory(std::size_t index) const;
    bool isDll() const { return (nt_.fileHeader.characteristics & pe::kFileDll) != 0; }
    bool isPe32Plus() const { return nt_.optionalHeader.magic == pe::kMagicPe32Plus; }
    std::uint16_t machine() const { return machine_; }

    const pe::DosHeader& dosHeader() const { return dos_; }
    const pe::NtHeaders& ntHeaders() const { return nt_; }
    const std::vector<pe::SectionHeader>& sections() const { return sections_; }

  private:
    // Decodes and checks the headers in `count` bytes; with `rawData` also that
    // each section's raw data lies in the bytes (not so for a mapped image).
    bool decodeHeaders(const unsigned char* bytes, std::size_t count, bool rawData);
    // The mapped size the parsed headers call for, without the limit.
    std::uint64_t mappedSize() const;

    std::uint16_t machine_;
    bool parsed_ = false;  // the records hold accepted headers
    std::uintptr_t imageBase_ = 0;
    std::size_t mappedSize_ = 0;  // bytes reserved for the loaded image
    pe::DosHeader dos_{};
    pe::NtHeaders nt_{};
    std::vector<pe::SectionHeader> sections_;
};

// Calls the procedure at `address` with up to ten pointer-sized arguments, the
// ones not given being 0, so that the procedure always finds ten argument
// values. The caller's stack is restored after the call, whatever number of
// arguments the procedure really takes and whichever side removes them
// (stdcall or cdecl in the 32-bit program; x86-64 has one convention, where
// the caller always removes them). The result is the procedure's return
// register; a procedure returning a 32-bit value leaves the upper half of it
// undefined in the 64-bit build. Platform step.
std::uintptr_t callAddress(std::uintptr_t address, std::uintptr_t a1 = 0, std::uintptr_t a2 = 0,
                           std::uintptr_t a3 = 0, std::uintptr_t a4 = 0, std::uintptr_t a5 = 0,
                           std::uintptr_t a6 = 0, std::uintptr_t a7 = 0, std::uintptr_t a8 = 0,
                           std::uintptr_t a9 = 0, std::uintptr_t a10 = 0);

}  // namespace qv
