// The TWAIN client layer against a scripted source manager: triplet order, states, the
// first-error record, the boxes' texts and teardown from every state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/scanner/twain_session.h"
#include "platform/scanner/twain_texts.h"
#include "tests/scanner/fake_source_manager.h"

namespace lumora::twain {
namespace {

using Log = std::vector<std::string>;

// The loader counts its calls in loads and returns null when libraryPresent is false. It reads
// this->manager at load time, so a test that replaces manager changes what the session loads next.
struct TSessionFixture : ::testing::Test {
  test::TFakeTwainHost host;
  std::shared_ptr<test::TFakeSourceManager> manager = std::make_shared<test::TFakeSourceManager>();
  bool libraryPresent = true;
  int loads = 0;
  TTwainSession session{host, [this]() -> std::shared_ptr<TSourceManager> {
                          ++loads;
                          if (!libraryPresent) return nullptr;
                          return manager;
                        }};

  // types is the bit mask of pixel types to negotiate. Most tests pass 0.
  TDibHandle Acquire(std::uint32_t types = 0) { return session.TWAIN_AcquireImageHandle(host.WindowHandle(), types); }
};

// The first event, MSG_NULL, is processed and ignored, and the second starts the transfer. A real
// window handle is given, so no proxy is made, and the host is disabled for the loop and enabled
// again afterwards.
TEST_F(TSessionFixture, ScanDeliversOneImageAndTearsDownInOrder) {
  manager->Answers[{DAT_IMAGENATIVEXFER, MSG_GET}] = TWRC_XFERDONE;
  manager->Events = {MSG_NULL, MSG_XFERREADY};
  TDibHandle image = Acquire();
  EXPECT_EQ(image, manager->Image);
  EXPECT_EQ(manager->Log, (Log{"OPENDSM@dsm", "OPENDS@dsm", "ENABLEDS", "PROCESSEVENT", "PROCESSEVENT", "NATIVEXFER",
                               "ENDXFER", "DISABLEDS", "CLOSEDS@dsm", "CLOSEDSM@dsm"}));
  EXPECT_EQ(session.State(), 1);
  EXPECT_TRUE(host.Boxes.empty());
  EXPECT_EQ(host.EnableCalls, (std::vector<bool>{false, true}));  // the caller is disabled during the loop
  EXPECT_EQ(host.ProxiesMade, 0);
}

// After ENDXFER the fake still reports two pending images. The session drops them with RESET and
// goes on to disable, without transferring them.
TEST_F(TSessionFixture, SeveralPendingImagesAreDroppedByReset) {
  manager->Answers[{DAT_IMAGENATIVEXFER, MSG_GET}] = TWRC_XFERDONE;
  manager->Events = {MSG_XFERREADY};
  manager->PendingAfterEnd = 2;
  EXPECT_TRUE(Acquire());
  EXPECT_EQ(manager->Log, (Log{"OPENDSM@dsm", "OPENDS@dsm", "ENABLEDS", "PROCESSEVENT", "NATIVEXFER", "ENDXFER",
                               "RESET", "DISABLEDS", "CLOSEDS@dsm", "CLOSEDSM@dsm"}));
}

// How the transfer answers decides the steps after it; none of them gives an image.
TEST_F(TSessionFixture, CancelledOrFailedTransferGivesNoImageButEndsTheTransfer) {
  struct TCase {
    std::uint16_t Rc;
    Log After;
  };
  // CANCEL ends the transfer with ENDXFER, while FAILURE, and any answer other than done or
  // cancel, drops it with RESET.
  const TCase cases[] = {
      {TWRC_CANCEL, {"ENDXFER"}},
      {TWRC_FAILURE, {"RESET"}},
      {TWRC_SUCCESS, {"RESET"}},  // anything but done or cancelled counts as failed
  };
  for (const TCase& c : cases) {
    // The same manager serves every case, so only its log is cleared. Once the transfer is over,
    // the loop handles CLOSEDSREQ and tears down.
    manager->Log.clear();
    manager->Answers[{DAT_IMAGENATIVEXFER, MSG_GET}] = c.Rc;
    manager->Events = {MSG_XFERREADY, MSG_CLOSEDSREQ};
    EXPECT_FALSE(Acquire()) << c.Rc;
    Log expected = {"OPENDSM@dsm", "OPENDS@dsm", "ENABLEDS", "PROCESSEVENT", "NATIVEXFER"};
    expected.insert(expected.end(), c.After.begin(), c.After.end());
    // back in state 5 the loop goes on until the source asks to close
    for (const char* step : {"PROCESSEVENT", "DISABLEDS", "CLOSEDS@dsm", "CLOSEDSM@dsm"}) expected.push_back(step);
    EXPECT_EQ(manager->Log, expected) << c.Rc;
    EXPECT_EQ(session.State(), 1);
    EXPECT_TRUE(host.Boxes.empty());
  }
}

TEST_F(TSessionFixture, ClosingTheSourceDialogEndsWithoutImage) {
  // The only event is the source asking to close. The session never transfers, and it tears down
  // from the enabled state.
  manager->Events = {MSG_CLOSEDSREQ};
  EXPECT_FALSE(Acquire());
  EXPECT_EQ(manager->Log,
            (Log{"OPENDSM@dsm", "OPENDS@dsm", "ENABLEDS", "PROCESSEVENT", "DISABLEDS", "CLOSEDS@dsm", "CLOSEDSM@dsm"}));
  EXPECT_TRUE(host.Boxes.empty());
}

TEST_F(TSessionFixture, QuitMessageEndsTheLoop) {
  // With no events scripted the loop processes all three messages, ends at the quit, and still
  // tears down to state 1.
  host.Messages = 3;  // the source never asks for anything
  EXPECT_FALSE(Acquire());
  EXPECT_EQ(std::count(manager->Log.begin(), manager->Log.end(), "PROCESSEVENT"), 3);
  EXPECT_EQ(session.State(), 1);
}

// Each failure of the session's way up: the box, the error record and the teardown.
TEST_F(TSessionFixture, FailureBranchesShowTheirBoxes) {
  // Failing is the triplet answered with failure. StatusRc is the answer to the DAT_STATUS query
  // the session sends to fetch the condition code. Kind is the error record's kind, and Steps is
  // the full triplet log.
  struct TCase {
    const char* What;
    std::pair<std::uint16_t, std::uint16_t> Failing;
    std::uint16_t StatusRc;  // how DAT_STATUS answers
    std::string Box;
    int Kind;
    Log Steps;
  };
  const TCase cases[] = {
      {"open manager",
       {DAT_PARENT, MSG_OPENDSM},
       TWRC_SUCCESS,
       "Unable to open Source Manager (TWAIN_32.DLL)",
       0,
       {"OPENDSM@dsm"}},
      {"open source",
       {DAT_IDENTITY, MSG_OPENDS},
       TWRC_SUCCESS,
       "Unable to open default Data Source.\nSource Manager operation failed\nRC:   TWRC_FAILURE\n"
       "CC:   TWCC_MAXCONNECTIONS (DS is connected to max possible apps)",
       4,
       {"OPENDSM@dsm", "OPENDS@dsm", "STATUS@dsm", "CLOSEDSM@dsm"}},
      {"open source, status fails too",
       {DAT_IDENTITY, MSG_OPENDS},
       TWRC_FAILURE,
       "Unable to open default Data Source.\nSource Manager operation failed\nRC:   TWRC_FAILURE\n"
       "CC:   TWCC_BUMMER (Failure due to unknown causes)",
       4,
       {"OPENDSM@dsm", "OPENDS@dsm", "STATUS@dsm", "CLOSEDSM@dsm"}},
      {"enable",
       {DAT_USERINTERFACE, MSG_ENABLEDS},
       TWRC_SUCCESS,
       "Failed to enable Data Source.\nDataSource operation failed\nRC:   TWRC_FAILURE\n"
       "CC:   TWCC_MAXCONNECTIONS (DS is connected to max possible apps)",
       5,
       {"OPENDSM@dsm", "OPENDS@dsm", "ENABLEDS", "STATUS", "CLOSEDS@dsm", "CLOSEDSM@dsm"}},
  };
  // Each case uses a fresh host and manager so boxes and logs do not build up. Condition code 4
  // appears in the box as TWCC_MAXCONNECTIONS when the status query works, and as TWCC_BUMMER when
  // it fails too. All of these failures come before the loop, so the host window is never
  // disabled.
  for (const TCase& c : cases) {
    test::TFakeTwainHost freshHost;
    manager = std::make_shared<test::TFakeSourceManager>();
    manager->Answers[c.Failing] = TWRC_FAILURE;
    manager->Answers[{DAT_STATUS, MSG_GET}] = c.StatusRc;
    manager->ConditionCode = 4;
    TTwainSession s(freshHost, [this] { return manager; });
    EXPECT_FALSE(s.TWAIN_AcquireImageHandle(freshHost.WindowHandle(), 0)) << c.What;
    EXPECT_EQ(freshHost.Boxes, (Log{c.Box})) << c.What;
    EXPECT_EQ(s.Error().Kind, c.Kind) << c.What;
    EXPECT_EQ(manager->Log, c.Steps) << c.What;
    EXPECT_EQ(s.State(), 1) << c.What;
    EXPECT_TRUE(freshHost.EnableCalls.empty()) << c.What;
  }
}

// TWRC_CHECKSTATUS from ENABLEDS counts as success: no box is shown, and the host is disabled and
// enabled again as usual.
TEST_F(TSessionFixture, EnableThatTriedHardCountsAsEnabled) {
  manager->Answers[{DAT_USERINTERFACE, MSG_ENABLEDS}] = TWRC_CHECKSTATUS;
  manager->Events = {MSG_CLOSEDSREQ};
  Acquire();
  EXPECT_TRUE(host.Boxes.empty());
  EXPECT_EQ(host.EnableCalls.size(), 2u);
}

// Selecting a source also fails with the same load box when the library is missing.
TEST_F(TSessionFixture, MissingLibraryShowsLoadBox) {
  libraryPresent = false;
  EXPECT_FALSE(Acquire());
  EXPECT_EQ(host.Boxes, (Log{"Unable to load Source Manager (TWAIN_32.DLL)"}));
  EXPECT_FALSE(session.TWAIN_SelectImageSource(host.WindowHandle()));
  EXPECT_EQ(host.Boxes.back(), "Unable to load Source Manager (TWAIN_32.DLL)");
}

// The first probe's result is kept, so two probes load only once, and probing sends no triplets. A
// failed load is kept as well: the absent session also loads only once.
TEST_F(TSessionFixture, ProbeLoadsOnceAndUnloads) {
  EXPECT_TRUE(session.TWAIN_ProbeSourceManager());
  EXPECT_TRUE(session.TWAIN_ProbeSourceManager());
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(session.State(), 1);
  EXPECT_TRUE(manager->Log.empty());  // probing talks to nobody

  test::TFakeTwainHost otherHost;
  int absentLoads = 0;
  TTwainSession absent(otherHost, [&]() -> std::shared_ptr<TSourceManager> {
    ++absentLoads;
    return nullptr;
  });
  EXPECT_FALSE(absent.TWAIN_ProbeSourceManager());
  EXPECT_FALSE(absent.TWAIN_ProbeSourceManager());
  EXPECT_EQ(absentLoads, 1);
}

// A source that refuses a closing step leaves nothing behind: the next acquisition works.
TEST_F(TSessionFixture, RefusedClosingStepsStillEndAtStateOne) {
  // Each case refuses one closing triplet. The transfer answer is chosen so the session is in the
  // named state when the refusal comes.
  struct TCase {
    const char* What;
    std::pair<std::uint16_t, std::uint16_t> Refused;
    std::uint16_t TransferRc;
  };
  const TCase cases[] = {
      {"disable refused in state 5", {DAT_USERINTERFACE, MSG_DISABLEDS}, TWRC_CANCEL},
      {"reset refused in state 6", {DAT_PENDINGXFERS, MSG_RESET}, TWRC_FAILURE},
      {"end of transfer refused in state 7", {DAT_PENDINGXFERS, MSG_ENDXFER}, TWRC_XFERDONE},
      {"close source refused", {DAT_IDENTITY, MSG_CLOSEDS}, TWRC_XFERDONE},
      {"close manager refused", {DAT_PARENT, MSG_CLOSEDSM}, TWRC_XFERDONE},
  };
  // After the refused step the session must still be in state 1. With the refusal removed, the
  // next acquisition on the same session must deliver an image. Messages is reset to 5 each time
  // to bound the loop.
  for (const TCase& c : cases) {
    manager = std::make_shared<test::TFakeSourceManager>();
    manager->Answers[c.Refused] = TWRC_FAILURE;
    manager->Answers[{DAT_IMAGENATIVEXFER, MSG_GET}] = c.TransferRc;
    manager->Events = {MSG_XFERREADY, MSG_CLOSEDSREQ};
    host.Messages = 5;
    Acquire();
    EXPECT_EQ(session.State(), 1) << c.What;
    manager->Answers.erase(c.Refused);
    manager->Answers[{DAT_IMAGENATIVEXFER, MSG_GET}] = TWRC_XFERDONE;
    manager->Events = {MSG_XFERREADY};
    host.Messages = 5;
    EXPECT_TRUE(Acquire()) << c.What;
  }
}

// The user-select dialog is opened between opening and closing the manager. A cancel there returns
// false and leaves the session in state 1.
TEST_F(TSessionFixture, SelectAsksTheManagerAndClosesIt) {
  EXPECT_TRUE(session.TWAIN_SelectImageSource(host.WindowHandle()));
  EXPECT_EQ(manager->Log, (Log{"OPENDSM@dsm", "USERSELECT@dsm", "CLOSEDSM@dsm"}));
  manager->Answers[{DAT_IDENTITY, MSG_USERSELECT}] = TWRC_CANCEL;
  EXPECT_FALSE(session.TWAIN_SelectImageSource(host.WindowHandle()));
  EXPECT_EQ(session.State(), 1);
}

// A pointer that is not a window is refused with a box before anything is loaded. A null handle
// instead gets a proxy window, which is destroyed afterwards. If the proxy cannot be made, the
// selection fails with its own box.
TEST_F(TSessionFixture, SelectWindowRules) {
  int stranger = 0;
  EXPECT_FALSE(session.TWAIN_SelectImageSource(&stranger));
  EXPECT_EQ(host.Boxes, (Log{"TWAIN_SelectImageSource: window handle is invalid"}));
  EXPECT_EQ(loads, 0);  // touches no state
  EXPECT_EQ(host.ProxiesMade, 0);

  EXPECT_TRUE(session.TWAIN_SelectImageSource(nullptr));
  EXPECT_EQ(host.ProxiesMade, 1);
  EXPECT_EQ(host.ProxiesDestroyed, 1);

  host.ProxyFails = true;
  EXPECT_FALSE(session.TWAIN_SelectImageSource(nullptr));
  EXPECT_EQ(host.Boxes.back(), "TWAIN_SelectImageSource: Unable to create proxy window");
}

// Unlike selection, acquiring takes a proxy for any handle that is not a window, even a stray
// pointer, and shows a box only when the proxy cannot be made.
TEST_F(TSessionFixture, AcquireUsesAProxyForAnyNonWindow) {
  manager->Events = {MSG_CLOSEDSREQ};
  int stranger = 0;
  session.TWAIN_AcquireImageHandle(&stranger, 0);
  EXPECT_EQ(host.ProxiesMade, 1);
  EXPECT_EQ(host.ProxiesDestroyed, 1);
  host.ProxyFails = true;
  EXPECT_FALSE(session.TWAIN_AcquireImageHandle(nullptr, 0));
  EXPECT_EQ(host.Boxes, (Log{"Unable to create proxy window"}));
}

// The error record keeps the first error and is cleared by an acquisition, not by a selection.
TEST_F(TSessionFixture, ErrorRecordLifetime) {
  // The failed OPENDS records kind 4 with its return and condition codes. A selection leaves the
  // record as it is, and a later acquisition clears it to kind 0, although that acquisition gives
  // no image.
  manager->Answers[{DAT_IDENTITY, MSG_OPENDS}] = TWRC_FAILURE;
  manager->ConditionCode = 3;
  Acquire();
  EXPECT_EQ(session.Error().Kind, 4);
  EXPECT_EQ(session.Error().ReturnCode, TWRC_FAILURE);
  EXPECT_EQ(session.Error().ConditionCode, 3);
  session.TWAIN_SelectImageSource(host.WindowHandle());
  EXPECT_EQ(session.Error().Kind, 4);
  manager->Answers.erase({DAT_IDENTITY, MSG_OPENDS});
  manager->Events = {MSG_CLOSEDSREQ};
  Acquire();
  EXPECT_EQ(session.Error().Kind, 0);
}

TEST_F(TSessionFixture, NegotiationKeepsTheCommonPixelTypes) {
  manager->Capability.ConType = TWON_ENUMERATION;
  manager->Capability.hContainer = std::make_shared<TTwainContainer>();
  // With mask 0b110, the types in common are set in the order 1, 2, although the source lists 2
  // first.
  manager->Capability.hContainer->Items = {2, 0, 33, 5};  // 33 stands for type 1
  manager->Events = {MSG_CLOSEDSREQ};
  Acquire(0b110);  // grey and colour
  EXPECT_EQ(manager->SetItems, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(manager->Capability.hContainer->CurrentIndex, 0xFFFFFFFFu);
  EXPECT_TRUE(host.Boxes.empty());
}

TEST_F(TSessionFixture, NegotiationFailures) {
  struct TCase {
    const char* What;
    std::uint16_t ConType;
    bool Container;
    bool Lockable;
    std::uint16_t ItemType;
    std::vector<std::uint32_t> Items;
    std::uint16_t GetRc, SetRc;
    int Kind;
  };
  const TCase cases[] = {
      {"get fails", TWON_ARRAY, true, true, TWTY_UINT16, {1}, TWRC_FAILURE, TWRC_SUCCESS, 2},
      {"set fails", TWON_ARRAY, true, true, TWTY_UINT16, {1}, TWRC_SUCCESS, TWRC_FAILURE, 3},
      {"no container", TWON_ARRAY, false, true, TWTY_UINT16, {1}, TWRC_SUCCESS, TWRC_SUCCESS, 8},
      {"container not lockable", TWON_ARRAY, true, false, TWTY_UINT16, {1}, TWRC_SUCCESS, TWRC_SUCCESS, 9},
      {"range container", TWON_RANGE, true, true, TWTY_UINT16, {1}, TWRC_SUCCESS, TWRC_SUCCESS, 10},
      {"32-bit items", TWON_ENUMERATION, true, true, 6, {1}, TWRC_SUCCESS, TWRC_SUCCESS, 11},
      {"empty array", TWON_ARRAY, true, true, TWTY_INT16, {}, TWRC_SUCCESS, TWRC_SUCCESS, 12},
      {"nothing in common", TWON_ARRAY, true, true, TWTY_UINT16, {0, 3}, TWRC_SUCCESS, TWRC_SUCCESS, 13},
      {"one value outside", TWON_ONEVALUE, true, true, TWTY_UINT16, {0}, TWRC_SUCCESS, TWRC_SUCCESS, 13},
  };
  // kinds 2 and 3 come from failed capability triplets. Kinds from 8 on come from the session's
  // own checks of the container.
  const std::string kindTexts[] = {"", "", "DAT_CAPABILITY/MSG_GET failed", "DAT_CAPABILITY/MSG_SET failed"};
  // Each case uses a fresh host and manager. Condition code 6 appears as TWCC_BADCAP only for
  // kinds up to 3, which are the ones with a return code to show. ENABLEDS is never sent, because
  // negotiation comes before enabling.
  for (const TCase& c : cases) {
    test::TFakeTwainHost freshHost;
    manager = std::make_shared<test::TFakeSourceManager>();
    manager->Capability.ConType = c.ConType;
    if (c.Container) {
      manager->Capability.hContainer = std::make_shared<TTwainContainer>();
      manager->Capability.hContainer->Lockable = c.Lockable;
      manager->Capability.hContainer->ItemType = c.ItemType;
      manager->Capability.hContainer->Items = c.Items;
    }
    manager->Answers[{DAT_CAPABILITY, MSG_GET}] = c.GetRc;
    manager->Answers[{DAT_CAPABILITY, MSG_SET}] = c.SetRc;
    manager->ConditionCode = 6;
    TTwainSession s(freshHost, [this] { return manager; });
    EXPECT_FALSE(s.TWAIN_AcquireImageHandle(freshHost.WindowHandle(), 0b110)) << c.What;
    EXPECT_EQ(s.Error().Kind, c.Kind) << c.What;
    ASSERT_EQ(freshHost.Boxes.size(), 1u) << c.What;
    std::string expected = "Failed to negotiate Pixel Type.\n" + TwainKindText(c.Kind);
    if (c.Kind <= 3) expected += "\nRC:   TWRC_FAILURE\nCC:   TWCC_BADCAP (Unknown capability)";
    EXPECT_EQ(freshHost.Boxes[0], expected) << c.What;
    EXPECT_EQ(std::count(manager->Log.begin(), manager->Log.end(), "ENABLEDS"), 0) << c.What;
    EXPECT_EQ(s.State(), 1) << c.What;
  }
}

TEST_F(TSessionFixture, OneValueInTheSetNegotiatesWithoutSet) {
  // A single value that is already among the requested types is accepted without sending CAP_SET.
  manager->Capability.ConType = TWON_ONEVALUE;
  manager->Capability.hContainer = std::make_shared<TTwainContainer>();
  manager->Capability.hContainer->Items = {2};
  manager->Events = {MSG_CLOSEDSREQ};
  Acquire(0b100);
  EXPECT_TRUE(host.Boxes.empty());
  EXPECT_EQ(std::count(manager->Log.begin(), manager->Log.end(), "CAP_SET"), 0);
}

TEST_F(TSessionFixture, IdentityTextsAreCutTo33Characters) {
  // The product name is cut to 33 characters. The test also checks the protocol minor and
  // supported groups the session records.
  session.TWAIN_RegisterIdentity(1, 0, 2, 1, "1.0", "Lumora by Halvane Software", "Lumora",
                                 "A product name far longer than thirty-three characters");
  EXPECT_EQ(session.AppIdentity().ProductName.size(), 33u);
  EXPECT_EQ(session.AppIdentity().ProtocolMinor, 6);
  EXPECT_EQ(session.AppIdentity().SupportedGroups, 3u);
}

TEST(TwainTexts, CodesWithoutTextsSayUndefined) {
  // Codes with no text print as the number followed by "(undefined)", both for gaps such as 7 and
  // for codes past the table such as 13.
  EXPECT_EQ(TwainReturnCodeText(2), "TWRC_CHECKSTATUS ('tried hard')");
  EXPECT_EQ(TwainReturnCodeText(8), "8 (undefined)");
  EXPECT_EQ(TwainConditionCodeText(7), "7 (undefined)");
  EXPECT_EQ(TwainConditionCodeText(12), "TWCC_BADDEST (Unknown dest. App/Src in DSM_Entry)");
  EXPECT_EQ(TwainConditionCodeText(13), "13 (undefined)");
  EXPECT_EQ(TwainKindText(0), "[no details available]");
  EXPECT_EQ(TwainKindText(13), "App and source found NO values in common");
}

}  // namespace
}  // namespace lumora::twain
