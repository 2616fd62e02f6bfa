/*
 * Tests the input script from text to effect. InputScript turns lines into events ordered by frame
 * and refuses bad lines with a logged reason, whether they come one at a time or from a file. The
 * scripted devices then play those events: each ReadKeyboard moves on one frame, changes the key,
 * mouse and pad state and posts the matching window messages, and ReadMouse and ReadPad report the
 * state at that frame. The later tests therefore check both the device state and the messages
 * drained from the window after each step.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_fixture.h"
#include "input/log_capture.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/key_codes.h"
#include "platform/os/window.h"

using namespace input;

TEST(InputScript, GoodLinesBecomeEvents) {
    // Arguments that an event kind does not use are expected to be 0. A key may be given by name,
    // in lower case too, or by decimal or hexadecimal code. Names are tried before numbers: "1" is
    // the key KEY_1, while "01" matches no name and is read as code 1, KEY_ESCAPE.
    struct Case {
        const char* line;
        uint32_t frame;
        ScriptEventKind kind;
        int a, b, c;
    } cases[] = {
        {"0 key_down W", 0, ScriptEventKind::KeyDown, KEY_W, 0, 0},
        {"3 key_up escape", 3, ScriptEventKind::KeyUp, KEY_ESCAPE, 0, 0},
        {"3 key_down 0x29", 3, ScriptEventKind::KeyDown, KEY_GRAVE, 0, 0},
        {"4\tkey_down\t200", 4, ScriptEventKind::KeyDown, 200, 0, 0},
        {"4 key_down 1", 4, ScriptEventKind::KeyDown, KEY_1, 0, 0},  // a digit names its key
        {"4 key_down 01", 4, ScriptEventKind::KeyDown, KEY_ESCAPE, 0, 0},
        {"4 char 13", 4, ScriptEventKind::Char, 13, 0, 0},
        {"5 mouse_move -10 25", 5, ScriptEventKind::MouseMove, -10, 25, 0},
        {"5 mouse_pos 320 240", 5, ScriptEventKind::MousePosition, 320, 240, 0},
        {"6 button_down 1", 6, ScriptEventKind::ButtonDown, 1, 0, 0},
        {"6 button_up 7", 6, ScriptEventKind::ButtonUp, 7, 0, 0},
        {"7 wheel -2", 7, ScriptEventKind::Wheel, -2, 0, 0},
        {"8 pad_connect 3", 8, ScriptEventKind::PadConnect, 3, 0, 0},
        {"8 pad_button 3 a down", 8, ScriptEventKind::PadButtonDown, 3, PAD_A, 0},
        {"8 pad_button 3 dpad_up up", 8, ScriptEventKind::PadButtonUp, 3, PAD_DPAD_UP, 0},
        {"9 pad_axis 0 ly -32768", 9, ScriptEventKind::PadAxis, 0, PAD_AXIS_LY, -32768},
        {"9 pad_axis 0 rt 255", 9, ScriptEventKind::PadAxis, 0, PAD_AXIS_RT, 255},
        {"9 pad_disconnect 0", 9, ScriptEventKind::PadDisconnect, 0, 0, 0},
        {"10 focus_lost", 10, ScriptEventKind::FocusLost, 0, 0, 0},
        {"10 focus_gained  ", 10, ScriptEventKind::FocusGained, 0, 0, 0},
        {"2147483647 close", 2147483647u, ScriptEventKind::Close, 0, 0, 0},
    };
    // One script takes all the rows, and a script refuses a frame lower than the one before. A new
    // row must therefore go where its frame number keeps the table in rising order.
    InputScript script;
    int line = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(script.ParseLine(c.line, ++line, "test"));
        // Each good line adds one event at the end, so the newest is at Count() - 1.
        const ScriptEvent& event = script.Event(script.Count() - 1);
        EXPECT_EQ(event.frame, c.frame);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.a, c.a);
        EXPECT_EQ(event.b, c.b);
        EXPECT_EQ(event.c, c.c);
    }
    EXPECT_EQ(script.Refused(), 0);
}

TEST(InputScript, TextKeepsTheRestOfTheLine) {
    InputScript script;
    // Blanks before the text and at its end are dropped, while the single space inside it stays.
    ASSERT_TRUE(script.ParseLine("1 text  gv_showfps 1 \t", 1, "test"));
    EXPECT_STREQ(script.Event(0).text, "gv_showfps 1");
    // Comments and blank lines are accepted but add no event, so the count stays at 1.
    ASSERT_TRUE(script.ParseLine("  # a comment", 2, "test"));
    ASSERT_TRUE(script.ParseLine("", 3, "test"));
    ASSERT_TRUE(script.ParseLine(" \t ", 4, "test"));
    EXPECT_EQ(script.Count(), 1);
}

TEST(InputScript, BadLinesAreRefusedWithALoggedReason) {
    // Several rows sit one step past a value that the good lines use: button 8 after 7, pad 4
    // after 3, trigger 256 after 255, and frame 2147483648 after 2147483647.
    const char* bad[] = {
        "key_down W",             // no frame
        "-1 key_down W",          // negative frame
        "2147483648 key_down W",  // frame too large
        "12abc key_down W",       // frame not a number
        "5",                      // no kind
        "5 jump",                 // unknown kind
        "5 key_down",             // missing key
        "5 key_down NOSUCHKEY",   // unknown key name
        "5 key_down 0x00",        // code out of range
        "5 key_down 256",
        "5 key_down W extra",  // too many arguments
        "5 char 0",
        "5 char 65536",
        "5 text",              // no text
        "5 text caf\xc3\xa9",  // not printable ASCII
        "5 mouse_move 1",      // one movement
        "5 mouse_move 1 x",
        "5 mouse_move 100001 0",
        "5 mouse_pos 40000 0",
        "5 button_down 8",
        "5 wheel 1001",
        "5 pad_connect 4",
        "5 pad_button 0 guide down",
        "5 pad_button 0 a sideways",
        "5 pad_axis 0 lz 0",
        "5 pad_axis 0 lt 256",
        "5 pad_axis 0 lx 32768",
        "5 close now",
        "5 key_down AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    };
    // The capture must exist before the first parse, since the refusals are logged while parsing.
    LogCapture log;
    InputScript script;
    int line = 0;
    for (const char* text : bad) {
        EXPECT_FALSE(script.ParseLine(text, ++line, "bad.txt")) << text;
    }
    EXPECT_EQ(script.Count(), 0);
    // After the loop, line equals the number of rows. Every row must be counted as refused and
    // must log exactly one message, not several for the same mistake.
    EXPECT_EQ(script.Refused(), line);
    ASSERT_EQ(LogCapture::Lines().size(), static_cast<size_t>(line));
    EXPECT_NE(LogCapture::Lines()[0].find("'bad.txt' line 1 refused"), std::string::npos);
    // The sixth row is "5 jump". Its frame is valid, so the reason given is the event kind.
    EXPECT_TRUE(log.Contains("line 6 refused: unknown event kind"));
}

// Several events may share a frame, so the second 10 is accepted, but 9 after 10 is refused. The
// refusal does not stop the script: 11 is still taken, which makes three events.
TEST(InputScript, FramesNeverGoBack) {
    LogCapture log;
    InputScript script;
    EXPECT_TRUE(script.ParseLine("10 key_down W", 1, "t"));
    EXPECT_TRUE(script.ParseLine("10 key_up W", 2, "t"));
    EXPECT_FALSE(script.ParseLine("9 key_down A", 3, "t"));
    EXPECT_TRUE(script.ParseLine("11 key_down A", 4, "t"));
    EXPECT_EQ(script.Count(), 3);
    EXPECT_TRUE(log.Contains("line 3 refused"));
}

class ScriptFile : public EngineFixture {
protected:
    // Keeps the path in m_path, because tests load the script from there and StartPlayer hands it
    // to the devices.
    void Write(const std::string& content) {
        m_path = Path("input.txt");
        WriteFile(m_path, content);
    }
    // A shown headless window with its creation messages taken, and the script's player on it.
    void StartPlayer(const std::string& content, os::WindowStyle style) {
        // The file has to be written before the devices are made from its path.
        Write(content);
        m_window = os::MakeHeadlessWindow();
        ASSERT_TRUE(m_window->Create("test", 0, 0, 648, 507, style));
        m_window->Show();
        os::Message message;
        // The tests compare exact message counts and positions, so a message left over from
        // creating or showing the window would shift them all.
        while (m_window->PeekMessage(&message)) {
        }
        m_devices = MakeScriptedInputDevices(m_window.get(), m_path.c_str());
    }
    std::string m_path;
    std::unique_ptr<os::Window> m_window;
    // Declared after the window so that it is destroyed before it: the devices were given a raw
    // pointer to the window and post messages to it.
    std::unique_ptr<InputDevices> m_devices;
};

TEST_F(ScriptFile, LoadKeepsGoodLinesAroundBadOnes) {
    std::string content = "# start\r\n0 key_down W\r\n";
    content += "1 " + std::string(600, 'x') + "\n";    // too long
    // The length 10 is given because a string built from the literal alone would end at the zero
    // byte, and the case would be lost.
    content += std::string("2 text a\0b", 10) + "\n";  // zero byte
    content += "3 key_up W\n";
    content += "4 nonsense\n";
    content += "5 text last line without end";
    Write(content);
    LogCapture log;
    InputScript script;
    // Load succeeds although three lines are refused; it fails when the file cannot be read.
    ASSERT_TRUE(script.Load(m_path.c_str()));
    ASSERT_EQ(script.Count(), 3);
    EXPECT_EQ(script.Event(0).kind, ScriptEventKind::KeyDown);
    // The lines for frames 1 and 2 were refused and leave no gap, so the second event is the one
    // of frame 3.
    EXPECT_EQ(script.Event(1).frame, 3u);
    EXPECT_STREQ(script.Event(2).text, "last line without end");
    EXPECT_EQ(script.Refused(), 3);
    EXPECT_TRUE(log.Contains("line 3 refused: longer than 512 characters"));
    EXPECT_TRUE(log.Contains("line 4 refused: holds a zero byte"));
    EXPECT_TRUE(log.Contains("line 6 refused: unknown event kind"));
}

TEST_F(ScriptFile, MissingFileIsLoggedAndPlaysNothing) {
    LogCapture log;
    InputScript script;
    EXPECT_FALSE(script.Load(Path("absent.txt").c_str()));
    EXPECT_TRUE(log.Contains("cannot be read"));

    // A missing script still yields devices, here even without a window, and each keyboard read
    // succeeds as if the script were empty.
    auto devices = MakeScriptedInputDevices(nullptr, Path("absent.txt").c_str());
    uint8_t keys[kKeyCount];
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(devices->ReadKeyboard(keys), ReadResult::Ok);
}

namespace {

// Removes all waiting messages and returns them in posting order, so each call shows just what was
// posted since the last one.
std::vector<os::Message> Drain(os::Window& window) {
    std::vector<os::Message> messages;
    os::Message message;
    while (window.PeekMessage(&message)) messages.push_back(message);
    return messages;
}

}  // namespace

TEST_F(ScriptFile, EventsTakeEffectAtTheirFrameAndPostMessages) {
    StartPlayer(
        "1 key_down GRAVE\n"
        "2 key_up GRAVE\n"
        "2 text ab\n"
        "2 key_down RETURN\n"
        "4 mouse_pos 100 50\n"
        "4 mouse_move 5 -5\n"
        "4 button_down 0\n"
        "4 wheel 2\n",
        os::WindowStyle::Framed);
    os::Window* window = m_window.get();
    InputDevices* devices = m_devices.get();
    uint8_t keys[kKeyCount];

    // The first read plays frame 0, not frame 1, so an event of frame 1 must not show yet.
    devices->ReadKeyboard(keys);  // frame 0: nothing yet
    EXPECT_EQ(keys[KEY_GRAVE], 0);
    EXPECT_TRUE(Drain(*window).empty());

    devices->ReadKeyboard(keys);  // frame 1
    EXPECT_EQ(keys[KEY_GRAVE], 0x80);
    auto messages = Drain(*window);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, os::MESSAGE_KEYDOWN);
    // The message carries the virtual key, while the key array is indexed by the script's own key
    // code. The same press thus appears as VKEY_OEM_3 here and as KEY_GRAVE above.
    EXPECT_EQ(messages[0].wParam, VKEY_OEM_3);

    devices->ReadKeyboard(keys);  // frame 2
    EXPECT_EQ(keys[KEY_GRAVE], 0);
    EXPECT_EQ(keys[KEY_RETURN], 0x80);
    messages = Drain(*window);
    // Five messages come from four events: the key up, one character each for a and b, then
    // Return's key down and its character 13. The GRAVE press in frame 1 gave no character.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].code, os::MESSAGE_KEYUP);
    EXPECT_EQ(messages[1].code, os::MESSAGE_CHAR);
    EXPECT_EQ(messages[1].wParam, 'a');
    EXPECT_EQ(messages[2].wParam, 'b');
    EXPECT_EQ(messages[3].code, os::MESSAGE_KEYDOWN);
    EXPECT_EQ(messages[3].wParam, VKEY_RETURN);
    EXPECT_EQ(messages[4].code, os::MESSAGE_CHAR);
    EXPECT_EQ(messages[4].wParam, 13u);

    // No event belongs to this frame, and a key stays down until its key_up.
    devices->ReadKeyboard(keys);  // frame 3: Return still held
    EXPECT_EQ(keys[KEY_RETURN], 0x80);
    MouseState mouse;
    devices->ReadMouse(&mouse);
    EXPECT_EQ(mouse.x, 0);

    devices->ReadKeyboard(keys);  // frame 4
    ASSERT_EQ(devices->ReadMouse(&mouse), ReadResult::Ok);
    // Only mouse_move counts as movement. Setting the position to 100, 50 moves the cursor but
    // adds nothing to x and y.
    EXPECT_EQ(mouse.x, 5);
    EXPECT_EQ(mouse.y, -5);
    // Two wheel steps of 120 units each make 240.
    EXPECT_EQ(mouse.wheel, 240);
    EXPECT_EQ(mouse.buttons[0], 0x80);
    int x = 0, y = 0;
    window->GetCursorScreenPosition(&x, &y);
    // The cursor was put at 100, 50 inside the window and then moved by 5, -5 to 105, 45. Screen
    // coordinates add the frame's border to x and its caption to y, as the window is at 0, 0.
    EXPECT_EQ(x, 105 + os::kFrameBorder);
    EXPECT_EQ(y, 45 + os::kFrameCaption);
    messages = Drain(*window);
    // Two cursor moves, the button and the wheel. The first move reports 100, before the later
    // movement is applied, and the button reports the final 105, 45, so the events are played in
    // script order.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].code, os::MESSAGE_MOUSEMOVE);
    EXPECT_EQ(os::PointParamX(messages[0].lParam), 100);
    EXPECT_EQ(messages[2].code, os::MESSAGE_LBUTTONDOWN);
    EXPECT_EQ(os::PointParamX(messages[2].lParam), 105);
    EXPECT_EQ(os::PointParamY(messages[2].lParam), 45);
    EXPECT_EQ(messages[3].code, os::MESSAGE_MOUSEWHEEL);
    // The wheel amount is in the upper 16 bits of wParam. The cast to a signed type keeps the sign
    // for turns in the other direction.
    EXPECT_EQ(static_cast<int16_t>(messages[3].wParam >> 16), 240);
}

TEST_F(ScriptFile, FocusLossClearsKeysAndDropsBackgroundTyping) {
    LogCapture log;
    StartPlayer(
        "0 key_down W\n"
        "0 button_down 1\n"
        "1 focus_lost\n"
        "1 key_down A\n"
        "1 text x\n"
        "2 focus_gained\n"
        "3 pad_connect 0\n"
        "3 pad_axis 0 lx -1234\n"
        "3 pad_button 0 start down\n"
        "4 pad_button 1 a down\n",
        os::WindowStyle::Popup);
    os::Window* window = m_window.get();
    InputDevices* devices = m_devices.get();
    uint8_t keys[kKeyCount];
    MouseState mouse;

    EXPECT_EQ(devices->ReadKeyboard(keys), ReadResult::Ok);
    EXPECT_EQ(keys[KEY_W], 0x80);
    // Discards the messages of frame 0 so that the count below covers frame 1 alone.
    Drain(*window);

    // The read reports the loss and clears the keys as well, so a caller that ignores the result
    // does not see W held.
    EXPECT_EQ(devices->ReadKeyboard(keys), ReadResult::Lost);  // frame 1
    EXPECT_EQ(keys[KEY_W], 0);
    EXPECT_EQ(devices->ReadMouse(&mouse), ReadResult::Lost);
    // The devices cannot be taken back while the window is in the background.
    EXPECT_FALSE(devices->Acquire());
    auto messages = Drain(*window);
    // Losing focus is the only message: the A press and the text after it are dropped, and the
    // release of W posts no key up.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, os::MESSAGE_KILLFOCUS);

    // Reads work again in the frame that regains focus, even before Acquire is called. W and the
    // mouse button stay up until they are pressed anew, and the A pressed in the background is not
    // made up for.
    EXPECT_EQ(devices->ReadKeyboard(keys), ReadResult::Ok);  // frame 2
    EXPECT_TRUE(devices->Acquire());
    EXPECT_EQ(keys[KEY_W], 0);
    EXPECT_EQ(keys[KEY_A], 0);
    ASSERT_EQ(devices->ReadMouse(&mouse), ReadResult::Ok);
    EXPECT_EQ(mouse.buttons[1], 0);

    PadReading pad;
    // The pad is connected in frame 3, so in frame 2 it is still absent.
    EXPECT_EQ(devices->ReadPad(0, &pad), kPadNotConnected);
    devices->ReadKeyboard(keys);  // frame 3
    ASSERT_EQ(devices->ReadPad(0, &pad), kPadConnected);
    EXPECT_EQ(pad.pad.thumbLX, -1234);
    EXPECT_EQ(pad.pad.buttons, PAD_START);
    devices->ReadKeyboard(keys);  // frame 4: pad 1 is not connected
    // The parser accepts events for a pad that is not connected, because this is checked when the
    // event is played. The button is then logged and ignored, and it does not connect the pad.
    EXPECT_TRUE(log.Contains("pad 1 is not connected"));
    EXPECT_EQ(devices->ReadPad(1, &pad), kPadNotConnected);
}
