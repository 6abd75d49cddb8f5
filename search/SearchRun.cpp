#include "search/SearchRun.h"

#include <memory>

#include "search/FileCollector.h"
#include "search/FileSearcher.h"
#include "search/UpToNul.h"

namespace pelkin {

bool RunSearch(const SearchRequest& request, RowSink& sink)
{
    return RunSearch(request, sink, SearchSettings{});
}

bool IsSearchable(const SearchRequest& request)
{
    return !UpToNul(request.findText).empty() && !UpToNul(request.folder).empty() &&
           !UpToNul(request.pattern).empty();
}

bool RunSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings)
{
    if (!IsSearchable(request))
        return false;

    CFileCollector collector;
    collector.Collect(std::string(UpToNul(request.folder)), std::string(UpToNul(request.pattern)));

    // On the heap, as every buffer of a search: the caller's stack may be a few KiB.
    const auto searcher = std::make_unique<CFileSearcher>(request, settings, settings.stop);
    for (std::size_t i = 0; i < collector.m_arrFiles.size(); ++i) {
        if (settings.stop != nullptr && settings.stop->load())
            break;
        searcher->Search(collector.m_arrFiles[i], collector.m_arrNotRegular[i], sink, false, {});
    }
    return true;
}

}  // namespace pelkin
