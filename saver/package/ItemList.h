#pragma once
// The ordered lists of media and music items of a package.

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <functional>

// Item kinds.
enum TItemKind : std::uint8_t {
    ItemKindPicture = 1,
    ItemKindFlash = 2,
    ItemKindMovie = 3,
    ItemKindReal = 4,
};

// Where an item's bytes are, when its Offset is negative.
enum TItemOffset : std::int32_t {
    OffsetExternalFile = -1,  // FileName is the full path of a file
    OffsetProgramFolder = -2, // FileName is a file in the program's folder
    OffsetWebAddress = -5,    // FileName is a web address
};

struct TItemRecord {
    QByteArray Caption;         // shown with the item; may be empty (Windows-1252 bytes)
    QByteArray FileName;        // file name, path or web address, read according to Offset
    QByteArray FileType;        // extension with its dot, kept and written back only
    std::uint8_t Kind = 0;      // TItemKind; kept but unused in music lists
    std::int32_t Offset = 0;    // >= 0: byte offset in the media archive; else a TItemOffset
    std::int32_t Size = 0;      // byte count in the media archive (when Offset >= 0)
    std::int32_t Width = 0;     // the media's own size in pixels
    std::int32_t Height = 0;
    std::int32_t Reserved = 0;  // kept and written back unchanged

    friend bool operator==(const TItemRecord&, const TItemRecord&) = default;
};

// Owns its records. References returned by Add stay valid until Clear or destruction.
class TItemList {
public:
    // Called after Add, with the list as sender.
    std::function<void(TItemList*)> OnChange;

    // Appends an empty record (empty strings, zero numbers), calls Changed and returns
    // the record for the caller to fill in place.
    TItemRecord& Add();

    // Appends a record filled by the caller and calls Changed.
    TItemRecord& Add(TItemRecord&& record);

    // Frees every record; does not call Changed.
    void Clear() { m_records.clear(); }

    int Count() const { return int(m_records.size()); }

    // Copies the record at index into `item`; leaves `item` as it was when the index is
    // outside 0 <= index < Count.
    void GetItem(int index, TItemRecord& item) const;

    void Changed();

    bool HasImage() const { return HasKind(ItemKindPicture); }
    bool HasFlash() const { return HasKind(ItemKindFlash); }
    bool HasVideo() const;  // a movie or a Real media item
    bool HasReal() const { return HasKind(ItemKindReal); }

    // Read access for tools and tests that walk the whole list.
    const std::deque<TItemRecord>& Records() const { return m_records; }

    // Lists are equal when their records are; the change callback does not count.
    friend bool operator==(const TItemList& a, const TItemList& b) { return a.m_records == b.m_records; }

private:
    bool HasKind(std::uint8_t kind) const;

    std::deque<TItemRecord> m_records;
};
