/*
 * Passes a FolderWalk an output that appends to the collector's arrays; nothing is cleared, so a
 * second Collect adds to the first's results.
 */
#include "search/FileCollector.h"

#include <utility>

#include "search/FolderWalk.h"

namespace pelkin {

namespace {

// Appends the walk's files to a collector's arrays.
class IntoCollector : public FolderWalk::Output {
public:
    explicit IntoCollector(CFileCollector& collector) : m_collector(collector) {}
    void OnFile(std::string_view path, bool notRegular) override
    {
        m_collector.m_arrFiles.emplace_back(path);
        // One flag for each path, so both arrays share an index.
        m_collector.m_arrNotRegular.push_back(notRegular);
    }
    void OnUnlisted(std::string_view path, int error) override
    {
        // The count so far places the folder among the files: 3 means after m_arrFiles[2], before
        // m_arrFiles[3].
        m_collector.m_arrUnlisted.push_back({std::string(path), error, m_collector.m_arrFiles.size()});
    }

private:
    CFileCollector& m_collector;
};

}  // namespace

CFileCollector::CFileCollector() = default;

CFileCollector::~CFileCollector() = default;

void CFileCollector::Collect(std::string folder, std::string pattern)
{
    FolderWalk walk(std::move(folder), std::move(pattern));
    IntoCollector into(*this);
    walk.Walk(into);
}

}  // namespace pelkin
