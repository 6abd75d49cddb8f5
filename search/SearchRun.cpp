#include "search/SearchRun.h"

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

    CFileSearcher searcher(request, settings, settings.stop);
    // A read about to wait on the disk lets the sink pass on what it holds, as the
    // parallel run's Idle does.
    searcher.SetDiskWaitHook([&sink] { sink.Idle(); });
    std::size_t unlisted = 0;  // the next of the collector's unlisted folders
    const auto tellUnlisted = [&](std::size_t before) {
        for (; unlisted < collector.m_arrUnlisted.size() && collector.m_arrUnlisted[unlisted].before <= before; ++unlisted) {
            if (settings.tellUnlisted)
                sink.AddUnlistedFolder(collector.m_arrUnlisted[unlisted].path, collector.m_arrUnlisted[unlisted].error);
        }
    };
    for (std::size_t i = 0; i < collector.m_arrFiles.size(); ++i) {
        if (settings.stop != nullptr && settings.stop->load())
            return true;
        tellUnlisted(i);
        sink.Between();
        searcher.Search(collector.m_arrFiles[i], collector.m_arrNotRegular[i], sink, false, {});
    }
    if (settings.stop == nullptr || !settings.stop->load())
        tellUnlisted(collector.m_arrFiles.size());
    return true;
}

}  // namespace pelkin
