// The settings that Orlimbex reads when its window shows and writes when it closes, from a
// registry store whose section of the tool's settings holds many values besides the tool's
// (goal: 20,000 values in well under a second, growing in proportion to the values). Each
// round starts from a store file written anew, as after another program's save.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <ftw.h>
#include <sys/stat.h>

#include "platform/forms/Registry.h"
#include "tool/RegistrySettingsClass.h"

namespace {

int RemoveEntry(const char* pcPath, const struct stat*, int, FTW*) { return ::remove(pcPath); }

// A configuration folder of the benchmark's own; the store file inside it, as the tool keeps it.
class CScratchStore {
public:
    explicit CScratchStore(int iValues) {
        char acFolder[] = "/tmp/OrlimbexBenchConfig-XXXXXX";
        if (::mkdtemp(acFolder) == nullptr) return;
        m_sFolder = acFolder;
        ::setenv("XDG_CONFIG_HOME", m_sFolder.c_str(), 1);
        m_sFile = TRegistry::StoreFileName();
        ::mkdir(m_sFile.substr(0, m_sFile.rfind('/')).c_str(), 0700);
        m_sContent = "; Registry of the current user\n\n[Software\\Orlimbex\\Settings]\n";
        char acLine[64];
        for (int i = 0; i < iValues; ++i) {
            std::snprintf(acLine, sizeof acLine, "\"Value%d\"=dword:%08x\n", i, static_cast<unsigned>(i));
            m_sContent += acLine;
        }
        // The tool's own values last, where a search from the start finds them latest.
        m_sContent += "\"DefTimeZone\"=dword:00000002\n\"OtherTimeZone\"=dword:00000003\n"
                      "\"UseJulianDate\"=dword:00000001\n";
        m_sContent += "\n[Software\\Orlimbex\\GeographicCoordinates]\n"
                      "\"LongDeg\"=hex:00,00,00,00,00,00,2c,40\n\"LongMin\"=hex:00,00,00,00,00,00,00,00\n"
                      "\"LatDeg\"=hex:00,00,00,00,00,00,4b,40\n\"LatMin\"=hex:00,00,00,00,00,00,00,00\n";
    }
    // Everything in the folder goes with it, also what a save may leave beside the store.
    ~CScratchStore() {
        if (!m_sFolder.empty()) ::nftw(m_sFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    bool Ready() const { return !m_sFolder.empty(); }
    // A new file of the same content put in place of the old, as another program saves it, so
    // that nothing read before counts.
    void WriteAnew() const {
        const std::string sNew = m_sFile + ".new";
        std::FILE* pFile = std::fopen(sNew.c_str(), "wb");
        if (pFile == nullptr) return;
        std::fwrite(m_sContent.data(), 1, m_sContent.size(), pFile);
        std::fclose(pFile);
        std::rename(sNew.c_str(), m_sFile.c_str());
    }

private:
    std::string m_sFolder, m_sFile, m_sContent;
};

// Times fnUse on a store of the benchmark's number of values, put in place anew for each round.
template <class TUse>
void OnFreshStore(benchmark::State& oState, TUse fnUse) {
    const CScratchStore oStore(static_cast<int>(oState.range(0)));
    if (!oStore.Ready()) {
        oState.SkipWithError("no scratch folder");
        return;
    }
    for (auto _ : oState) {
        oState.PauseTiming();
        oStore.WriteAnew();
        oState.ResumeTiming();
        fnUse();
    }
}

// The reads of the window's FormShow, in its order.
void BM_ToolSettingsLoad(benchmark::State& oState) {
    OnFreshStore(oState, [] {
        double fSum = CRegistrySettings::ReadIntegerSetting("Settings", "DefTimeZone", 1);
        fSum += CRegistrySettings::ReadIntegerSetting("Settings", "OtherTimeZone", 0);
        fSum += CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongDeg", 9.0);
        fSum += CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LongMin", 0);
        fSum += CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatDeg", 52.0);
        fSum += CRegistrySettings::ReadFloatSetting("GeographicCoordinates", "LatMin", 0);
        fSum += CRegistrySettings::ReadBoolSetting("Settings", "UseJulianDate", false);
        benchmark::DoNotOptimize(fSum);
    });
}
BENCHMARK(BM_ToolSettingsLoad)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The writes of the window's FormClose, in its order.
void BM_ToolSettingsSave(benchmark::State& oState) {
    OnFreshStore(oState, [] {
        CRegistrySettings::WriteIntegerSetting("Settings", "DefTimeZone", 1);
        CRegistrySettings::WriteIntegerSetting("Settings", "OtherTimeZone", 1);
        CRegistrySettings::WriteBoolSetting("Settings", "UseJulianDate", false);
        CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LongDeg", 14.5);
        CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LongMin", 47.0);
        CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LatDeg", 49.5);
        CRegistrySettings::WriteFloatSetting("GeographicCoordinates", "LatMin", 54.0);
    });
}
BENCHMARK(BM_ToolSettingsSave)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
