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

    // The one-thread search is between two files or two blocks of a file and may wait
    // for the next: a sink that holds rows back may pass them on when they have waited
    // long enough. Called often; a sink that does not override this does nothing.
    virtual void Between() {}

    // The rows below come only when the search's settings ask for them (SearchSettings);
    // a sink that does not override them hears nothing of them.

    // A context piece, as a match row (ROW_FORMAT) with its path's length, in its place
    // among the file's match rows.
    virtual void AddContextRow(std::string_view rowText, std::size_t firstFieldLength)
    {
        static_cast<void>(rowText);
        static_cast<void>(firstFieldLength);
    }
    // The match and context rows after this one do not follow those before it, of the
    // same file, directly.
    virtual void AddContextBreak() {}
    // A file searched (opened and read) that gave no match row.
    virtual void AddUnmatchedFile(std::string_view path) { static_cast<void>(path); }
    // A folder of the tree that could not be listed, in its place among the files:
    // its path (without the final '/') and the errno its opening met.
    virtual void AddUnlistedFolder(std::string_view path, int error)
    {
        static_cast<void>(path);
        static_cast<void>(error);
    }
};

}  // namespace pelkin
