#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "search/RowLayout.h"
#include "search/RowSink.h"

namespace pelkin {

// Stands between a search and its sink (and the sink's layout, if any): counts the
// rows (and the notices of files passed over) that reached them, and passes on only
// those after the first `skip`. A search that ran out of memory on several threads
// goes on on one, which gives the same rows and notices in the same order, past those
// the sink already has.
class PassedRows : public RowSink, public RowLayout {
public:
    PassedRows(RowSink& sink, RowLayout* layout, std::size_t skip = 0);
    ~PassedRows() override;

    void AddRow(std::string_view rowText) override;
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override;
    void AddOpenFailedRow(std::string_view rowText, std::string_view path, int error) override;
    void SkipSinkFile(std::string_view path) override;
    void Idle() override;
    void Between() override;
    void AddContextRow(std::string_view rowText, std::size_t firstFieldLength) override;
    void AddContextBreak() override;
    void AddUnmatchedFile(std::string_view path) override;
    void AddUnlistedFolder(std::string_view path, int error) override;
    bool LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                std::string& out) const override;
    void AddLaidOut(std::string_view laidOut, std::size_t rows) override;
    std::string_view TakeChunk(std::string& chunk) override;

    // This as the layout to give a search: none when the sink has none.
    RowLayout* Layout() { return m_pLayout != nullptr ? this : nullptr; }
    // Rows and notices that reached the sink or its layout.
    std::size_t Passed() const { return m_nPassed; }
    // Whether the sink (or its layout) threw: a call to it did not return.
    bool SinkThrew() const { return m_bInSink; }

private:
    // Hands one row or notice to the sink by `call`, unless the sink already has it.
    template <typename Call>
    void Pass(Call call);

    RowSink& m_sink;
    RowLayout* m_pLayout;
    std::size_t m_nSkip;
    std::size_t m_nPassed = 0;
    bool m_bInSink = false;
};

}  // namespace pelkin
