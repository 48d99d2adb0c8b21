// A configuration folder of the test's own, so that the current user's registry starts
// empty for every test and no test sees another's settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/forms/Registry.h"

class ConfigFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* pcOld = std::getenv("XDG_CONFIG_HOME");
        m_bHadConfig = pcOld != nullptr;
        if (m_bHadConfig) m_sOldConfig = pcOld;
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string sName = std::string(pInfo->test_suite_name()) + "-" + pInfo->name();
        for (char& c : sName)
            if (c == '/') c = '_';  // parameterised tests carry "/" in their names
        m_sConfig = std::string(TEST_OUTPUT_DIR) + "/config-" + sName;
        ::nftw(m_sConfig.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        ::mkdir(m_sConfig.c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", m_sConfig.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_bHadConfig) ::setenv("XDG_CONFIG_HOME", m_sOldConfig.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }

    bool StoreExists() const { return ::access(TRegistry::StoreFileName().c_str(), F_OK) == 0; }

    std::string m_sConfig;

private:
    static int RemoveEntry(const char* pcPath, const struct stat*, int, FTW*) { return ::remove(pcPath); }

    std::string m_sOldConfig;
    bool m_bHadConfig = false;
};
