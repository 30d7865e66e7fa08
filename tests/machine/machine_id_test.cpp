/*
 * Checks the machine id, sixteen upper-case hex digits mixed from a network adapter address and
 * the volume serial number of drive C. The mixing is tested on fixed values; the id of the running
 * machine is then rebuilt from the same two sources and compared. Further tests cover the JSON
 * form, the adapter query by itself, and threads that compute the id at once, each writing to its
 * own MachIdRun, which the test reads after waiting for them.
 */
#include <gtest/gtest.h>

#include <process.h>

#include <cctype>

#include "base/unique_handle.h"
#include "machine/machine_id.h"

namespace {

struct MachIdCase {
    const char* name;
    machine::AdapterAddress address;
    DWORD serial;
    const char* expected;
};

class FormatMachIdTest : public ::testing::TestWithParam<MachIdCase> {};

// With address bytes a0 to a5 and serial bytes s0 to s3, lowest first, the output bytes are a0+s2,
// a1, a2+s3, a3+s0, a4, a5+s2, s0, s1, each sum cut to one byte. In the first example 00+34, 11,
// 22+12, 33+CD, 44, 55+34, CD, AB gives 341134004489CDAB.
TEST_P(FormatMachIdTest, MixesAddressAndSerialBytes) {
    EXPECT_EQ(machine::FormatMachId(GetParam().address, GetParam().serial), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatMachIdTest,
    ::testing::Values(
        // s0 = CD, s1 = AB, s2 = 34, s3 = 12; 0x33 + 0xCD drops its carry.
        MachIdCase{"SerialAndAddress", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 0x1234ABCD, "341134004489CDAB"},
        MachIdCase{"NothingAvailable", {0, 0, 0, 0, 0, 0}, 0, "0000000000000000"},
        MachIdCase{"SerialOnly", {0, 0, 0, 0, 0, 0}, 0x1234ABCD, "340012CD0034CDAB"},
        MachIdCase{"AllBytesWrap", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x01010101, "00FF0000FF000101"}),
    [](const ::testing::TestParamInfo<MachIdCase>& info) { return std::string(info.param.name); });

bool IsUpperHex(const std::string& text) {
    for (char c : text) {
        // isdigit is undefined for negative values, which a plain char can have, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
    }
    return true;
}

machine::AdapterAddress NetBiosAddressOrZeros() {
    machine::AdapterAddress address = {};
    unsigned char raw[6] = {};
    // A failed query leaves the address at zeros, and the id is expected to be built from zeros
    // then too.
    if (machine::GetNetBiosAdapterAddress(raw)) std::copy(raw, raw + 6, address.begin());
    return address;
}

TEST(ComputeMachId, StringFormIsTheTextOfThisMachinesAddressAndSerial) {
    DWORD serial = 0;
    ::GetVolumeInformationA("c:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    std::string machId = "previous content";
    EXPECT_EQ(machine::ComputeMachId(machId), 0);
    EXPECT_EQ(machId.size(), 16u);
    EXPECT_TRUE(IsUpperHex(machId)) << machId;
    EXPECT_EQ(machId, machine::FormatMachId(NetBiosAddressOrZeros(), serial));
}

TEST(ComputeMachId, JsonFormSetsMachIdAsAString) {
    Json::Value target(Json::objectValue);
    target["Other"] = 1;
    EXPECT_EQ(machine::ComputeMachId(target), 0);
    std::string text;
    machine::ComputeMachId(text);
    ASSERT_TRUE(target["MachId"].isString());
    EXPECT_EQ(target["MachId"].asString(), text);
    EXPECT_EQ(target["Other"].asInt(), 1);
}

TEST(GetNetBiosAdapterAddress, LeavesTheBufferAloneOnFailureAndFillsItOnSuccess) {
    // The EE bytes are markers: on failure all six must still be there.
    unsigned char address[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const bool found = machine::GetNetBiosAdapterAddress(address);
    if (!found) {
        for (unsigned char byte : address) EXPECT_EQ(byte, 0xEE);
    } else {
        unsigned char again[6] = {};
        EXPECT_TRUE(machine::GetNetBiosAdapterAddress(again));
        EXPECT_TRUE(std::equal(address, address + 6, again));
    }
}

// The statistics service computes the id on several event threads at once;
// each NetBIOS query resets the adapter, so unguarded queries cancel or
// block one another. Every thread must finish, each with the one id.
struct MachIdRun {
    std::string first;
    bool allEqual = true;
};

unsigned __stdcall ComputeManyMachIds(void* argument) {
    auto* run = static_cast<MachIdRun*>(argument);
    for (int i = 0; i < 200; ++i) {
        std::string machId;
        machine::ComputeMachId(machId);
        if (i == 0) run->first = machId;
        if (machId != run->first) run->allEqual = false;
    }
    return 0;
}

TEST(ComputeMachId, ThreadsComputingAtOnceAllFinishWithTheSameId) {
    std::string expected;
    machine::ComputeMachId(expected);
    constexpr int kThreads = 4;
    // Outlives the test: a thread that hangs must not be left writing into
    // a finished stack frame.
    static MachIdRun runs[kThreads];
    base::unique_handle threads[kThreads];
    HANDLE waitList[kThreads] = {};
    for (int t = 0; t < kThreads; ++t) {
        // The array is static, so a repeated run in the same process would otherwise start with
        // old values.
        runs[t] = MachIdRun{};
        const uintptr_t thread = _beginthreadex(nullptr, 0, &ComputeManyMachIds, &runs[t], 0, nullptr);
        threads[t].reset(reinterpret_cast<HANDLE>(thread));
        ASSERT_TRUE(threads[t]);
        waitList[t] = threads[t].get();
    }
    const DWORD waited = ::WaitForMultipleObjects(kThreads, waitList, TRUE, 120000);
    // Stops the test on a timeout, so that runs is not read while a thread may still be writing to
    // it.
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "a thread is stuck in the machine-id query";
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(runs[t].first, expected);
        EXPECT_TRUE(runs[t].allEqual);
    }
}

}  // namespace
