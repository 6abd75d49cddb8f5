/*
 * Saves the descriptor limit before raising it; destruction puts it back.
 */
#include "search/RaisedOpenFileLimit.h"

#include "search/OpenFileLimit.h"

namespace pelkin {

RaisedOpenFileLimit::RaisedOpenFileLimit() : m_bKnown(getrlimit(RLIMIT_NOFILE, &m_previous) == 0)
{
    RaiseOpenFileLimit();
}

RaisedOpenFileLimit::~RaisedOpenFileLimit()
{
    // After a failed read m_previous holds zeros, which would bar new descriptors.
    if (m_bKnown)
        setrlimit(RLIMIT_NOFILE, &m_previous);
}

}  // namespace pelkin
