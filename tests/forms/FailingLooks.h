// Looks (stat) at one file that fail as on a failing disk, for the tests of the settings files.
#pragma once

#include <string>

// While it lives, every stat of this test program at the path fails with iError.
class CFailingLooks {
public:
    CFailingLooks(const std::string& sPath, int iError);
    ~CFailingLooks();
    CFailingLooks(const CFailingLooks&) = delete;
    CFailingLooks& operator=(const CFailingLooks&) = delete;

private:
    const std::string m_sPath;
};
