#pragma once

#include <cstddef>
#include <string_view>

namespace pelkin {

// Separates the fields of a row text and of a heading string.
inline constexpr char FIELD_SEPARATOR = '\x01';

// Receives the rows of a search run, one at a time, in the order they are made.
// The text is only valid during the call: a sink copies what it keeps.
// A row text never holds a NUL byte.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void AddRow(std::string_view rowText) = 0;

    // A row whose first field is exactly its first `firstFieldLength` bytes,
    // whatever they hold (a file name may hold FIELD_SEPARATOR too): for a match
    // row the path, for an open-failure row the whole text. The fields after it
    // are split at every separator as usual. firstFieldLength <= rowText.size(),
    // and when smaller, rowText[firstFieldLength] is FIELD_SEPARATOR. The bytes
    // are those AddRow would get; a sink that does not override this takes them
    // as AddRow does.
    virtual void AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
    {
        static_cast<void>(firstFieldLength);
        AddRow(rowText);
    }

    // The open-failure row of a file: `path` is the file's path as collected (the end
    // of rowText) and `error` the errno its opening met (0: it is no regular file). A
    // sink that does not override this takes the row as AddFileRow(rowText, rowText.size()).
    virtual void AddOpenFailedRow(std::string_view rowText, std::string_view path, int error)
    {
        static_cast<void>(path);
        static_cast<void>(error);
        AddFileRow(rowText, rowText.size());
    }

    // A file not searched because the sink writes to it (SearchSettings::sinkFiles),
    // in its place among the rows; it gives no row. A sink that does not override this
    // hears nothing of it.
    virtual void SkipSinkFile(std::string_view path) { static_cast<void>(path); }

    // A search on several threads has no row due for the sink right now and is about
    // to wait for one: a sink that holds rows back (an output buffer) may pass them on
    // now, so that they do not wait for the rest. Rows and their order are not affected.
    virtual void Idle() {}
};

}  // namespace pelkin
