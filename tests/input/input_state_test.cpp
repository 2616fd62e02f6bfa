/*
 * Feeds input events into a state object and compares what its keyboard, mouse and pad reads give
 * back, then checks the helpers that convert raw pad values and names. Each InputState test builds
 * its own object, so nothing carries over between tests. Within a test the order of calls matters:
 * a mouse read uses up the gathered movement, and losing focus or a pad drops what was held.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/input/input_state.h"
#include "platform/input/key_codes.h"
#include "platform/input/pad_units.h"

using namespace input;

TEST(InputState, KeysAndButtonsReadWithBitSeven) {
    InputState state;
    state.SetKey(KEY_W, true);
    state.SetKey(KEY_GRAVE, true);
    // Pressed and then released, so the 0 read below comes from the release and not from a key
    // that was never touched.
    state.SetKey(KEY_GRAVE, false);
    state.SetButton(0, true);
    state.SetButton(7, true);
    state.SetButton(8, true);   // out of range: ignored
    state.SetButton(-1, true);  // out of range: ignored
    uint8_t keys[kKeyCount];
    ASSERT_EQ(state.ReadKeyboard(keys), ReadResult::Ok);
    EXPECT_EQ(keys[KEY_W], 0x80);
    EXPECT_EQ(keys[KEY_GRAVE], 0);
    MouseState mouse;
    ASSERT_EQ(state.ReadMouse(&mouse), ReadResult::Ok);
    EXPECT_EQ(mouse.buttons[0], 0x80);
    EXPECT_EQ(mouse.buttons[7], 0x80);
    for (int b = 1; b < 7; ++b) EXPECT_EQ(mouse.buttons[b], 0) << b;
}

TEST(InputState, MovementAndWheelAreSinceTheLastRead) {
    InputState state;
    state.AddMotion(5, -3);
    state.AddMotion(2, 1);
    state.AddWheel(120);
    state.AddWheel(120);
    state.AddWheel(-120);
    MouseState mouse;
    // The steps add up: 5 + 2 = 7, -3 + 1 = -2, and 120 + 120 - 120 = 120.
    ASSERT_EQ(state.ReadMouse(&mouse), ReadResult::Ok);
    EXPECT_EQ(mouse.x, 7);
    EXPECT_EQ(mouse.y, -2);
    EXPECT_EQ(mouse.wheel, 120);
    // No event came in between, so zeros here show that the first read cleared the totals.
    ASSERT_EQ(state.ReadMouse(&mouse), ReadResult::Ok);
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.y, 0);
    EXPECT_EQ(mouse.wheel, 0);
}

TEST(InputState, HugeMovementSaturatesInsteadOfWrapping) {
    InputState state;
    // Four steps reach 8000000000, far past INT32_MAX (2147483647). A wrapping 32-bit sum would
    // give -589934592 for x, so the sign of the movement would flip.
    for (int i = 0; i < 4; ++i) state.AddMotion(2000000000, -2000000000);
    MouseState mouse;
    state.ReadMouse(&mouse);
    EXPECT_EQ(mouse.x, INT32_MAX);
    EXPECT_EQ(mouse.y, INT32_MIN);
}

TEST(InputState, FocusLossReleasesEverythingUntilRegained) {
    InputState state;
    state.SetKey(KEY_A, true);
    state.SetButton(1, true);
    state.AddMotion(10, 10);
    state.AddWheel(240);
    state.SetFocus(false);

    uint8_t keys[kKeyCount];
    // Filled with 0xFF so that the zeros checked below prove a Lost read still overwrites the
    // whole buffer.
    std::memset(keys, 0xFF, sizeof(keys));
    EXPECT_EQ(state.ReadKeyboard(keys), ReadResult::Lost);
    for (int i = 0; i < kKeyCount; ++i) ASSERT_EQ(keys[i], 0) << i;
    MouseState mouse;
    EXPECT_EQ(state.ReadMouse(&mouse), ReadResult::Lost);
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.buttons[1], 0);

    // What happens in the background is not seen.
    state.SetKey(KEY_B, true);
    state.AddMotion(4, 4);
    state.SetFocus(true);
    ASSERT_EQ(state.ReadKeyboard(keys), ReadResult::Ok);
    // A was held when focus went and no release was sent, yet it reads as up: a key needs a new
    // press after focus returns.
    EXPECT_EQ(keys[KEY_A], 0);
    EXPECT_EQ(keys[KEY_B], 0);
    ASSERT_EQ(state.ReadMouse(&mouse), ReadResult::Ok);
    // Neither the 10 from before the loss nor the 4 from the background may show up.
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.wheel, 0);
    EXPECT_EQ(mouse.buttons[1], 0);
}

TEST(InputState, PadsReportConnectionAndCountChanges) {
    InputState state;
    PadReading reading;
    for (int pad : {0, 3, -1, 4}) EXPECT_EQ(state.ReadPad(pad, &reading), kPadNotConnected) << pad;

    state.ConnectPad(2, true);
    ASSERT_EQ(state.ReadPad(2, &reading), kPadConnected);
    // Packet numbers are only compared for change, so the test fixes neither the first value nor
    // the step.
    uint32_t packet = reading.packetNumber;
    PadState pad = {};
    pad.buttons = PAD_A;
    pad.thumbLY = 32767;
    state.SetPad(2, pad);
    state.ReadPad(2, &reading);
    EXPECT_EQ(reading.pad.buttons, PAD_A);
    EXPECT_EQ(reading.pad.thumbLY, 32767);
    EXPECT_NE(reading.packetNumber, packet);
    packet = reading.packetNumber;
    state.SetPad(2, pad);  // unchanged state: same packet
    state.ReadPad(2, &reading);
    EXPECT_EQ(reading.packetNumber, packet);

    state.ConnectPad(2, false);
    EXPECT_EQ(state.ReadPad(2, &reading), kPadNotConnected);
    // The reading still held PAD_A from the read before, so 0 shows that a failed read clears it.
    EXPECT_EQ(reading.pad.buttons, 0);
    state.SetPad(2, pad);  // a pad that is not there takes no state
    state.ConnectPad(2, true);
    state.ReadPad(2, &reading);
    // Reconnecting starts from an empty state.
    EXPECT_EQ(reading.pad.buttons, 0);
}

TEST(PadUnits, AxesAndTriggersConvertToXInputRanges) {
    // Flipping negates the axis. -32768 would become 32768, which int16_t cannot hold, so 32767 is
    // expected; inputs beyond the range clamp to its ends.
    struct {
        int value;
        bool flip;
        int16_t thumb;
    } thumbs[] = {
        {0, false, 0},       {32767, false, 32767}, {-32768, false, -32768},
        {0, true, 0},        {32767, true, -32767}, {-32768, true, 32767},
        {1000, true, -1000}, {40000, false, 32767}, {-40000, false, -32768},
    };
    for (const auto& c : thumbs) EXPECT_EQ(ThumbFromAxis(c.value, c.flip), c.thumb) << c.value << c.flip;

    // The values fit scaling by 255 / 32767 with rounding to nearest: 64 gives 0.498 and so 0, 65
    // gives 0.506 and so 1, 16384 gives 127.504 and so 128.
    struct {
        int value;
        uint8_t trigger;
    } triggers[] = {{-5, 0}, {0, 0}, {64, 0}, {65, 1}, {16384, 128}, {32767, 255}, {40000, 255}};
    for (const auto& c : triggers) EXPECT_EQ(TriggerFromAxis(c.value), c.trigger) << c.value;

    // Names match in either case; an unknown or null name gives 0, no button.
    EXPECT_EQ(PadButtonFromName("a"), PAD_A);
    EXPECT_EQ(PadButtonFromName("DPAD_UP"), PAD_DPAD_UP);
    EXPECT_EQ(PadButtonFromName("right_shoulder"), PAD_RIGHT_SHOULDER);
    EXPECT_EQ(PadButtonFromName("guide"), 0);
    EXPECT_EQ(PadButtonFromName(nullptr), 0);
}
