#pragma once

#include <sys/resource.h>

namespace pelkin {

// RaiseOpenFileLimit for as long as this object lives; then the soft limit is set back
// to what it was. For a front end that starts other programs between searches (the
// window's desktop opener): they get the limit the system gave, as if it never changed.
class RaisedOpenFileLimit {
public:
    RaisedOpenFileLimit();
    virtual ~RaisedOpenFileLimit();
    RaisedOpenFileLimit(const RaisedOpenFileLimit&) = delete;
    RaisedOpenFileLimit& operator=(const RaisedOpenFileLimit&) = delete;

private:
    rlimit m_previous{};
    bool m_bKnown = false;  // m_previous was read, so it can be set back
};

}  // namespace pelkin
