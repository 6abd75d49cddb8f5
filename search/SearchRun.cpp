#include "search/SearchRun.h"

#include "search/FileCollector.h"
#include "search/FileSearcher.h"
#include "search/UpToNul.h"

namespace pelkin {

bool RunSearch(const SearchRequest& request, RowSink& sink)
{
    return RunSearch(request, sink, SearchSettings{});
}

bool RunSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings)
{
    const std::string_view findText = UpToNul(request.findText);
    const std::string_view folder = UpToNul(request.folder);
    const std::string_view pattern = UpToNul(request.pattern);
    if (pattern.empty() || findText.empty() || folder.empty())
        return false;

    CFileCollector collector;
    collector.Collect(std::string(folder), std::string(pattern));

    CFileSearcher searcher(request, settings, settings.stop);
    for (std::size_t i = 0; i < collector.m_arrFiles.size(); ++i) {
        if (settings.stop != nullptr && settings.stop->load())
            break;
        searcher.Search(collector.m_arrFiles[i], collector.m_arrNotRegular[i], sink, false, {});
    }
    return true;
}

}  // namespace pelkin
