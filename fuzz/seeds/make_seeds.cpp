// Writes each fuzz target's starting corpus: fuzz_seeds OUTPUT GAME_FOLDER
// makes OUTPUT/<target>/ with files from the game folder (the content generator's
// output and the hand-written data), messages and files built by the game's own
// writers, and the tests' movie writer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/package.h"
#include "city/city.h"
#include "city/city_links.h"
#include "city/map_file.h"
#include "city/tile_types.h"
#include "fuzz_support.h"
#include "net/master_client.h"
#include "net/protocol_messages.h"
#include "net/protocol_streams.h"
#include "platform/netlib/bit_stream.h"
#include "platform/netlib/ping_datagram.h"
#include "platform/netlib/string_compressor.h"
#include "platform/physkit/snapshot.h"
#include "platform/physkit/system.h"
#include "video/test_movie.h"
#include "world/game_city.h"

namespace fs = std::filesystem;

namespace {

// Output and Game are made absolute in main before FuzzStart changes the working directory;
// relative paths would afterwards point into the private folder.
fs::path Output;
fs::path Game;
int Written = 0;
// The size limit FromGame applies unless the caller passes its own; 64 KiB.
constexpr uintmax_t kMaxSeedBytes = 64 * 1024;

using Bytes = std::vector<uint8_t>;

// Writes one corpus file, making the target's folder when needed. The name is the key within a
// target: a second seed with the same name replaces the first, though Written counts both.
void Seed(const char* target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(Output / target);
    std::ofstream out(Output / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ++Written;
}

// The whole file as bytes; a file that cannot be opened gives an empty vector.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Puts a selector byte in front of the content, for targets that choose a reader from their first
// input byte.
Bytes Prefixed(uint8_t first, const Bytes& rest) {
    Bytes bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Takes whole bytes, so a stream that ends inside a byte carries its unused last bits along.
Bytes StreamBytes(const netlib::BitStream& stream) {
    return Bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Game-folder files with one of the extensions, at most `limit` of them, smallest first.
void FromGame(const char* target, std::initializer_list<const char*> extensions, size_t limit, int prefix = -1,
              uintmax_t maxBytes = kMaxSeedBytes) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Game)) {
        // Oversized files drop out before the sort, so they have no influence on which sizes are
        // picked. The extension test below is exact, including upper and lower case.
        if (!entry.is_regular_file() || entry.file_size() > maxBytes) continue;
        std::string extension = entry.path().extension().string();
        for (const char* wanted : extensions) {
            if (extension == wanted) found.push_back(entry.path());
        }
    }
    // Equal sizes are ordered by path, so the picks do not depend on the order in which the
    // directory iterator returns files.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return fs::file_size(a) < fs::file_size(b) || (fs::file_size(a) == fs::file_size(b) && a < b);
    });
    // With 10 files and a limit of 4 the indices are 0, 2, 5 and 7: the smallest is always taken,
    // and the largest is left out whenever there are more files than the limit.
    for (size_t i = 0; i < found.size() && i < limit; ++i) {
        // Spread the picks over the sizes: every (count / limit)-th file when there are more.
        const fs::path& path = found[found.size() > limit ? i * found.size() / limit : i];
        Bytes bytes = ReadAll(path);
        std::string name = path.filename().string();
        // The prefix goes into the name too, so one file used under two prefixes gives two seeds:
        // wall.tga becomes 0_wall.tga and 128_wall.tga.
        if (prefix >= 0) name = std::to_string(prefix) + "_" + name;
        Seed(target, name, prefix < 0 ? bytes : Prefixed(uint8_t(prefix), bytes));
    }
}

// Builds an archive with two entries and one with none. AddFile is given game paths, so the two
// source files are first written into the private folder; the second Reset drops both entries
// before the empty archive is saved. A failed Save leaves its seed out.
void PackageSeeds() {
    Bytes a = Text("first entry"), b(300, 7);
    FuzzWriteFile("data\\a.txt", a.data(), a.size());
    FuzzWriteFile("data\\models\\b.bin", b.data(), b.size());
    static CPackage package;
    package.Reset();
    package.AddFile("data\\a.txt");
    package.AddFile("data\\models\\b.bin");
    if (package.Save("seed.pkg")) Seed("package", "two_entries.pkg", ReadAll("seed.pkg"));
    package.Reset();
    if (package.Save("empty.pkg")) Seed("package", "empty.pkg", ReadAll("empty.pkg"));
}

// Saves a city at three sizes in the full and the short form, giving up to six seeds such as
// city3_full.map2. The tile types are filled before any city is built and released after the last
// one. CityServices gets a zeroed height grid, as no terrain has been loaded here.
void CityMapSeeds() {
    FillTileTypes();
    HeightGrid heights{};
    CityServices = {};
    CityServices.heights = &heights;
    for (int32_t size : {1, 3, 8}) {
        // The size is a global and not an argument of ResetCity or BuildMapBytes, so it is set
        // before both.
        CitySize = size;
        ResetCity(&g_city);
        std::snprintf(g_city.name, sizeof(g_city.name), "%s", "Seed Town");
        for (bool full : {true, false}) {
            Bytes bytes = BuildMapBytes(&g_city, full);
            // An empty result means no map was built and leaves no file.
            if (!bytes.empty())
                Seed("city_map", "city" + std::to_string(size) + (full ? "_full" : "_short") + ".map2", bytes);
        }
    }
    ReleaseTileTypes();
}

// The prefixes follow the image target's first byte: the low seven bits modulo 5 pick TGA, BMP,
// DDS, JPG or the gang symbol, and the top bit asks for a full mip chain. So 0x81 gives 1, a BMP,
// with the chain, and 0x80 gives 0, a TGA, with it. If the number of paths in that target changes,
// these values must change with it.
void ImageSeeds() {
    FromGame("image", {".tga"}, 8, 0, 8 * 1024);
    FromGame("image", {".tga"}, 2, 0x80, 2 * 1024);
    FromGame("image", {".bmp"}, 4, 0x81, 16 * 1024);
    FromGame("image", {".bmp"}, 2, 1, 4 * 1024);
    FromGame("image", {".dds"}, 2, 2, 32 * 1024);
    // The symbol is optional: a game folder without it, or with one above the limit, gives the
    // other image seeds all the same.
    const fs::path symbol = Game / "data" / "gangsymbols" / "dollar.tga";
    if (fs::exists(symbol) && fs::file_size(symbol) <= kMaxSeedBytes)
        Seed("image", "gang_symbol.tga", Prefixed(4, ReadAll(symbol)));
}

void SettingsSeeds() {
    // 25 floats of 4 bytes fill the 100 bytes exactly. Slot 24 holds 6.0 and starts at byte 96.
    // memcpy stores them in the machine's own byte order.
    Bytes settings(100);
    for (int slot = 0; slot < 25; ++slot) {
        float value = float(slot) * 0.25f;
        std::memcpy(&settings[size_t(slot) * 4], &value, 4);
    }
    Seed("settings", "Settings.set", Prefixed(0, settings));
    // A fixed field of 16 bytes: the 11 characters of the name, then five zeros.
    Bytes name(16, 0);
    std::memcpy(name.data(), "Player Name", 11);
    Seed("settings", "PlayerName.set", Prefixed(1, name));
}

void ConsoleSeeds() {
    FromGame("console", {".cfg"}, 4);
    // The console target runs the whole text as a configuration file but types only its first
    // eight lines, and of those it skips help, variable_list and command_list. Lines from
    // define_nnames on are therefore reached through the file alone, and reordering the text
    // changes what is typed.
    Seed("console", "lines.cfg",
         Text("gv_use_ref_texture 1\ngv_use_ref_texture show\nversion\nhelp\nvariable_list\ncommand_list\n"
              "define_fnames Al Bo Cy\ndefine_lnames Dee Eff\ndefine_nnames \"Ace\"\nview_actor 3\n"
              "hdr_key_val 0.5\nset_gravity -9.8\nrcon_password secret\nclear\n// comment\n  blank start\n"));
}

void ProtocolSeeds() {
    // A zeroed message of the packet's full size with its id in the first byte. This suits only
    // packets without a time stamp; the stamped ones are built in the loop further down.
    auto fixed = [](const char* name, uint8_t id, size_t bytes) {
        Bytes message(bytes, 0);
        message[0] = id;
        Seed("protocol", name, message);
    };
    fixed("chat", ID_CHAT, sizeof(ChatPacket));
    fixed("player_gang", ID_PLAYER_GANG, sizeof(PlayerGangPacket));
    fixed("lobby", ID_CLIENT_LOBBY, sizeof(ClientLobbyPacket));
    fixed("notification", ID_NOTIFICATION, sizeof(NotificationPacket));
    fixed("start_game", ID_START_GAME, sizeof(StartGamePacket));
    fixed("client_status", ID_CLIENT_STATUS, sizeof(ClientStatusPacket));
    fixed("gang_table", ID_GANG_TABLE, sizeof(GangTablePacket));
    fixed("victory", ID_VICTORY, sizeof(VictoryPacket));
    fixed("game_over", ID_GAME_OVER, sizeof(GameOverPacket));
    fixed("client_values", ID_CLIENT_VALUES, sizeof(ClientValuesPacket));
    fixed("actor_killed", ID_ACTOR_KILLED, sizeof(ActorKilledPacket));
    fixed("relay_state", ID_RELAY_STATE, sizeof(RelayStatePacket));
    fixed("relay_forwarded", ID_RELAY_STATE_FORWARDED, sizeof(RelayStateForwardedPacket));
    fixed("nine_values", ID_CLIENT_NINE_VALUES, sizeof(ClientNineValuesPacket));
    fixed("forwarded_values", ID_FORWARDED_VALUES, sizeof(ForwardedValuesPacket));
    fixed("actor_speak", ID_ACTOR_SPEAK, sizeof(ActorSpeakPacket));
    fixed("speak_request", ID_ACTOR_SPEAK_REQUEST, sizeof(ActorSpeakRequestPacket));
    fixed("remote_console", ID_REMOTE_CONSOLE, sizeof(RemoteConsolePacket));
    fixed("effect", ID_EFFECT, sizeof(EffectPacket));
    // Stamped packets open with the prefix byte and carry their id at byte 5; the four bytes
    // between them stay zero here. An id at byte 0 would not be taken as a stamped message.
    for (auto [name, id, bytes] : {std::tuple{"client_game", ID_CLIENT_GAME, sizeof(ClientGamePacket)},
                                   std::tuple{"time_sync", ID_TIME_SYNC, sizeof(TimeSyncPacket)},
                                   std::tuple{"hit", ID_HIT, sizeof(HitPacket)}}) {
        Bytes message(bytes, 0);
        message[0] = TIMESTAMP_PREFIX;
        message[5] = id;
        Seed("protocol", name, message);
    }

    // One stream serves all the messages below, so each one needs the Reset before it; without it
    // a seed would begin with the bytes of the message before.
    netlib::BitStream s;
    PlayerUpdateMessage update{};
    update.slots[0].present = 1;
    // The mask names the fields that are sent, so it is set even though the values themselves stay
    // zero.
    update.slots[0].changed = PU_CAMERA_X | PU_VIEW_B;
    WritePlayerUpdate(update, &s);
    Seed("protocol", "player_update", StreamBytes(s));
    s.Reset();
    static ActorInfoMessage actors{};
    actors.count = 2;
    actors.entries[0].changed = AI_KIND | AI_X | AI_HEALTH;
    actors.entries[1].actor = 4;
    // 0x3FF sets the ten lowest bits of the mask, against three named fields in the entry before,
    // so one seed holds a sparse and a dense entry.
    actors.entries[1].changed = 0x3FF;
    WriteActorInfo(actors, &s);
    Seed("protocol", "actor_info", StreamBytes(s));
    s.Reset();
    static VehicleInfoMessage vehicles{};
    vehicles.useCount = 1;
    vehicles.wheelCount = 1;
    vehicles.entryCount = 1;
    vehicles.entries[0].changed = 0x7FF;
    WriteVehicleInfo(vehicles, &s);
    Seed("protocol", "vehicle_info", StreamBytes(s));
    // The same bytes also start the corpus of a target of their own.
    Seed("vehicle_info", "vehicle_info", StreamBytes(s));
    s.Reset();
    WriteStartData(StartDataMessage{}, &s);
    Seed("protocol", "start_data", StreamBytes(s));
    s.Reset();
    // A city of size 4 has 16 tiles. Those not listed are zero, so tiles 0, 2 and 3 are owned.
    uint8_t owned[16] = {1, 0, 1, 1};
    WriteClientTerritoryData(5, 4, owned, &s);
    Seed("protocol", "client_territory", StreamBytes(s));
    s.Reset();
    TerritoryEntry territory[2] = {{1, 2, 3, 4}, {5, 6, 7, 1}};
    WriteTerritory(9, territory, 2, &s);
    Seed("protocol", "territory", StreamBytes(s));
    s.Reset();
    ControlInputMessage input{};
    // The key entries stay zero; the count alone makes the writer send two of them.
    input.keyCount = 2;
    WriteControlInput(input, &s);
    Seed("protocol", "control_input", StreamBytes(s));
    s.Reset();
    WriteOrder(OrderMessage{}, &s);
    Seed("protocol", "order", StreamBytes(s));
    s.Reset();
    static GangStatusMessage gang{};
    gang.count = 2;
    WriteGangStatus(gang, &s);
    Seed("protocol", "gang_status", StreamBytes(s));
}

// Strings together values of 8, 16, 32 and 64 bits and compressed text, so that later values start
// at odd bit positions. The last integer, 1 << 40, does not fit in 32 bits and so needs the upper
// half of its type.
void BitStreamSeeds() {
    netlib::BitStream s;
    s.WriteCompressed(uint8_t(3));
    s.WriteCompressed(uint16_t(0x1234));
    s.WriteCompressed(int32_t(-5));
    s.WriteCompressed(uint64_t(1) << 40);
    netlib::EncodeString("Hello, city!", 256, &s);
    Seed("bit_stream", "mixed", Prefixed(0, StreamBytes(s)));
    s.Reset();
    netlib::EncodeString("Zore Zuzo", 32, &s);
    // The single bit moves the float that follows by one bit position, so the reader has to stay
    // in step bit by bit.
    s.WriteBit(true);
    s.Write(1.5f);
    Seed("bit_stream", "text", Prefixed(4, StreamBytes(s)));
}

void LanSeeds() {
    uint8_t pong[netlib::PONG_DATAGRAM_SIZE];
    netlib::BuildPong(pong, 1234);
    // The six bytes the LAN target takes off as sender: four of address, two of port. The target
    // copies the port as it lies in memory, so on a little-endian machine 0x03, 0x14 is 0x1403, or
    // 5123.
    Bytes sender = {127, 0, 0, 1, 0x03, 0x14};
    Bytes bytes = sender;
    bytes.insert(bytes.end(), pong, pong + sizeof(pong));
    Seed("lan_reply", "pong", bytes);
    uint8_t ping[netlib::PING_DATAGRAM_SIZE];
    netlib::BuildPing(ping, 99, true);
    bytes = sender;
    bytes.insert(bytes.end(), ping, ping + sizeof(ping));
    Seed("lan_reply", "ping", bytes);
    bytes = sender;
    // Five plain bytes in place of a datagram from the library's own builders, which the other two
    // seeds use.
    for (uint8_t b : {uint8_t(10), uint8_t(20), uint8_t(0), uint8_t(0), uint8_t(0)}) bytes.push_back(b);
    Seed("lan_reply", "reply", bytes);
}

// World snapshots from the kit's own writer, one kind of content each so every
// seed stays under the target's 4 KiB: loose bodies, a ragdoll, a car, ground.
void SnapshotSeeds() {
    using phys::Vec3;
    // Makes a body and gives up the caller's reference to the shape, leaving the body to keep it
    // alive. A mass of 0 makes a fixed body, anything above it a moving one. The caller must not
    // release the shape again.
    auto body = [](phys::Shape* shape, const Vec3& at, float mass) {
        phys::BodyDesc desc;
        desc.shape = shape;
        desc.motion = mass > 0.0f ? phys::MotionType::BoxInertia : phys::MotionType::Fixed;
        desc.mass = mass;
        desc.position = at;
        phys::Body* made = phys::CreateBody(desc);
        shape->RemoveReference();
        return made;
    };
    // Hands the body over to the world and drops the creator's reference, so it suits bodies that
    // nothing else needs afterwards.
    auto add = [](phys::World* world, phys::Body* made) {
        world->AddBody(made);
        made->RemoveReference();
    };
    // Ends the write section its caller opened with MarkForWrite, advances the world by one
    // thirtieth of a second so the snapshot shows a world that has been simulated, and writes it
    // out. It also drops the world, so the pointer is dead after the call and the next part
    // creates its own.
    auto save = [](phys::World* world, const char* name) {
        world->UnmarkForWrite();
        world->Step(1.0f / 30.0f);
        std::ostringstream out;
        phys::SaveSnapshot(world, out);
        const std::string bytes = out.str();
        Seed("snapshot", name, Bytes(bytes.begin(), bytes.end()));
        world->RemoveReference();
    };
    // The fifth point lies beyond the slanted face of the first four: its coordinates add up to
    // 2.1 where that face has 1. It is therefore a real corner of the hull and not an inner point.
    const Vec3 hull[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.7f, 0.7f, 0.7f}};

    phys::World* world = phys::CreateWorld(phys::WorldDesc());
    world->MarkForWrite();
    add(world, body(phys::CreateBoxShape(Vec3{50, 1, 50}, 0.0f), Vec3{0, -1, 0}, 0.0f));
    add(world, body(phys::CreateBoxShape(Vec3{0.5f, 0.5f, 0.5f}, 0.01f), Vec3{0, 2, 0}, 10.0f));
    add(world, body(phys::CreateSphereShape(0.5f), Vec3{3, 2, 0}, 5.0f));
    add(world, body(phys::CreateConvexHullShape(hull, 5, 0.02f), Vec3{-3, 2, 0}, 5.0f));
    save(world, "bodies");

    world = phys::CreateWorld(phys::WorldDesc());
    world->MarkForWrite();
    phys::System* ragdoll = phys::CreateSystem();
    // Four capsules in a column at heights 4, 3.5, 3 and 2.5. The order they are added in gives
    // the indices 0 to 3 that the joints below refer to.
    for (int i = 0; i < 4; ++i) {
        phys::Body* limb =
            body(phys::CreateCapsuleShape(Vec3{0, -0.2f, 0}, Vec3{0, 0.2f, 0}, 0.1f), Vec3{0, 4.0f - 0.5f * i, 0}, 3);
        ragdoll->AddBody(limb);
        limb->RemoveReference();
    }
    phys::RagdollJointDesc neck;
    // Each pivot sits midway between its two limbs: 3.75 between 4 and 3.5, then 3.25 and 2.75 for
    // the next pairs. Moving the limbs means moving these as well. Each joint is of a different
    // kind, so one chain covers all three.
    neck.pivot = Vec3{0, 3.75f, 0};
    ragdoll->AddRagdollJoint(0, 1, neck);
    phys::HingeJointDesc knee;
    knee.pivot = Vec3{0, 3.25f, 0};
    knee.maxAngle = 1.0f;
    ragdoll->AddHingeJoint(1, 2, knee);
    phys::AngularLimitJointDesc hip;
    hip.pivot = Vec3{0, 2.75f, 0};
    hip.frictionTorque = 1.0f;
    ragdoll->AddAngularLimitJoint(2, 3, hip);
    ragdoll->SetRestWhenStill(0.01f, 1.0f);
    // The system enters the world as a whole, with its bodies and joints already in it, so the
    // limbs are not added one by one.
    world->AddSystem(ragdoll);
    ragdoll->RemoveReference();
    save(world, "ragdoll");

    world = phys::CreateWorld(phys::WorldDesc());
    world->MarkForWrite();
    add(world, body(phys::CreateBoxShape(Vec3{50, 1, 50}, 0.0f), Vec3{0, -1, 0}, 0.0f));
    // Added by hand and not through `add`, since the vehicle description still needs the pointer;
    // its reference is dropped once the vehicle exists.
    phys::Body* chassis = body(phys::CreateBoxShape(Vec3{2, 0.5f, 1}, 0.05f), Vec3{0, 1.5f, 0}, 1000.0f);
    world->AddBody(chassis);
    phys::VehicleDesc car;
    car.chassis = chassis;
    car.wheelCount = 4;
    for (int i = 0; i < 4; ++i) {
        // Wheels 0 and 1 are at x 1.5 and steer, 2 and 3 at -1.5 and do not; odd wheels are at z
        // 1, even ones at -1. Wheel 2 is thus at (-1.5, -0.4, -1) without steering.
        car.wheels[i].hardpoint = Vec3{i < 2 ? 1.5f : -1.5f, -0.4f, i % 2 ? 1.0f : -1.0f};
        car.wheels[i].steers = i < 2;
    }
    phys::Vehicle* vehicle = phys::CreateVehicle(car);
    world->AddVehicle(vehicle);
    // Given before `save`, so its one step already runs with the driver's input applied.
    vehicle->SetDriverInput(0.5f, -1.0f, false, false);
    vehicle->RemoveReference();
    chassis->RemoveReference();
    save(world, "car");

    world = phys::CreateWorld(phys::WorldDesc());
    world->MarkForWrite();
    // Nine samples for a 3 by 3 grid: a low hill with its top of 1 in the middle and corners at 0.
    // The description only points at this array, so it has to live until the shape is made.
    const float heights[9] = {0, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 0};
    phys::HeightFieldDesc field;
    field.xResolution = field.zResolution = 3;
    field.samples = heights;
    add(world, body(phys::CreateHeightFieldShape(field), Vec3{0, 0, 0}, 0.0f));
    const Vec3 ramp[4] = {{0, 0, 0}, {4, 1, 0}, {0, 0, 4}, {4, 1, 4}};
    // Two triangles, 0-2-1 and 1-2-3, share the edge from point 1 to point 2 and together cover
    // the sloping rectangle.
    const int32_t triangles[6] = {0, 2, 1, 1, 2, 3};
    phys::Shape* mesh = phys::CreateTriangleMeshShape(ramp, 4, triangles, 2, 0.05f);
    // The scaled shape is built while this function still holds its reference to the mesh. The
    // call after it uses the mesh unscaled and gives that reference up, so `mesh` must not be used
    // beyond it.
    add(world, body(phys::CreateScaledMeshShape(mesh, Vec3{2, 1, 2}), Vec3{10, 0, 0}, 0.0f));
    add(world, body(mesh, Vec3{-10, 0, 0}, 0.0f));
    phys::Phantom* zone = phys::CreatePhantom(Vec3{-1, 0, -1}, Vec3{1, 2, 1});
    world->AddPhantom(zone);
    zone->RemoveReference();
    save(world, "ground");
}

void TextSeeds() {
    // One event a line, on frames 0 to 16 in rising order, as the input-script target traps when a
    // kept event goes back in time. Keys appear both by name and as a number, so both spellings
    // are parsed.
    Seed("input_script", "script.txt",
         Text("# a scripted run\n0 key_down GRAVE\n1 key_up GRAVE\n2 text help me\n3 char 65\n4 mouse_move 3 -4\n"
              "5 mouse_pos 10 20\n6 button_down 0\n7 button_up 0\n8 wheel -2\n9 pad_connect 0\n"
              "10 pad_button 0 A down\n11 pad_axis 0 lx 0.5\n12 pad_disconnect 0\n13 focus_lost\n"
              "14 focus_gained\n15 key_down 0x29\n16 close\n"));
    // The first line is the count, here 3, and the directions follow one a line.
    Seed("hemisphere", "three.txt", Text("3\n0 1 0\n0.5 0.5 0\n-0.5 0.5 0.5\n"));
    FromGame("hemisphere", {".txt"}, 2);
    FromGame("map_script", {".map"}, 4);
    Seed("map_script", "all.map",
         Text("Index 2\nTheme 1\nGrassDensity 40\nFoliageDensity 12\nFoliageType 3\nTerrainTextureModifier 0.5\n"));
    FromGame("cue_bank", {".xsb", ".xwb", ".xgs"}, 6);
    FromGame("effect", {".fx"}, 8);
    // The -1 means no prefix byte and is spelled out only to reach the size limit behind it.
    FromGame("wav", {".wav"}, 6, -1, 16 * 1024);
    FromGame("milkshape", {".ms3d"}, 10, -1, 16 * 1024);
    FromGame("x_file", {".x"}, 4, -1, 64 * 1024);
    // Two bones share a three-point mesh: point 0 belongs wholly to Root, point 2 wholly to
    // Bip01_Spine1, and point 1 is split 0.5 and 0.5, so each point's weights add up to 1. The
    // second bone stands 5 up from its parent, and the -5 in its skin matrix undoes that in the
    // rest pose. The rotation goes from none at tick 0 to a quarter turn at tick 100, one second
    // at 100 ticks per second.
    Seed("x_file", "two_bones.x",
         Text("xof 0303txt 0032\nAnimTicksPerSecond { 100; }\nFrame Root { FrameTransformMatrix { "
              "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n Frame Bip01_Spine1 { FrameTransformMatrix { "
              "1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1;; } }\n Mesh M { 3; 0;0;0;, 1;0;0;, 0;160;0;; 1; 3;0,1,2;;\n"
              "  MeshMaterialList { 1; 1; 0;; Material { 1;0;0;1;; 5; 0;0;0;; 0;0;0;; } }\n"
              "  SkinWeights { \"Root\"; 2; 0,1; 1,0.5; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
              "  SkinWeights { \"Bip01_Spine1\"; 2; 1,2; 0.5,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,-5,0,1;; } } }\n"
              "AnimationSet Idle_Generic { Animation { {Bip01_Spine1} AnimationKey { 0; 2; 0;4;1,0,0,0;;, "
              "100;4;0.7071,0,0,0.7071;;; } } }\n"));
    // A height map of one byte per grid point is larger than the usual 64 KiB limit, so this one
    // is raised to 307200 bytes. Prefix 0 is even and selects the height map reader.
    FromGame("raw_maps", {".raw"}, 2, 0, 300 * 1024);
    for (const char* road : {"1_Road.raw"}) {
        fs::path path = Game / "data" / "heightmaps" / road;
        // The odd prefix 1 selects the road reader. The file is taken by name because its
        // extension does not tell a road map from a height map.
        if (fs::exists(path)) Seed("raw_maps", "road.raw", Prefixed(1, ReadAll(path)));
    }
}

// One message per id each dispatch reads, framed as its target reads its input:
// the server's target takes a first byte that says how many bytes the first
// player's message has; the client's target takes each message after its
// length (one byte, or 255 and two bytes high first).
// The running game's state messages as a server sends them, each framed as the
// client state target reads its input (one byte of length, or 255 and two bytes).
void ClientStateSeeds() {
    // Frames one message. Lengths below 255 take one byte; others take 255 and two bytes, high
    // first, so 300 becomes 255, 1, 44. Exactly 255 needs the long form as well, since that value
    // in the first byte announces it.
    auto seed = [](const char* name, const Bytes& message) {
        Bytes framed;
        if (message.size() < 255) {
            framed.push_back(uint8_t(message.size()));
        } else {
            framed = {255, uint8_t(message.size() >> 8), uint8_t(message.size() & 0xFF)};
        }
        framed.insert(framed.end(), message.begin(), message.end());
        Seed("client_state", name, framed);
    };
    netlib::BitStream s;
    static ActorInfoMessage actors{};
    actors.count = 3;
    for (int i = 0; i < 3; ++i) {
        ActorInfoEntry& e = actors.entries[i];
        e.actor = i;
        e.changed = 0x3FF;
        e.x = 10.0f * float(i);
        e.y = 1.2f;
        e.z = -4.0f;
        e.speed = 3.5f;
        e.heading = 1.0f;
        e.health = 100;
        e.state = uint8_t(i);
    }
    WriteActorInfo(actors, &s);
    Bytes first = StreamBytes(s);
    // The entry is reused: it still names actor 0, and with a count of 1 the other two are not
    // sent. The reduced mask sends just the new x and state, an update to an actor that the first
    // message described in full.
    actors.count = 1;
    actors.entries[0].changed = AI_X | AI_STATE;
    actors.entries[0].x = 12.0f;
    actors.entries[0].state = 3;
    s.Reset();
    WriteActorInfo(actors, &s);
    Bytes moves = first;
    Bytes second = StreamBytes(s);
    // Framed by hand because `seed` takes one message and this input holds two in a row. One
    // length byte each is enough only while both streams stay below 255 bytes.
    moves.insert(moves.begin(), uint8_t(first.size()));
    moves.push_back(uint8_t(second.size()));
    moves.insert(moves.end(), second.begin(), second.end());
    Seed("client_state", "actor_info_twice", moves);
    s.Reset();
    PlayerUpdateMessage update{};
    update.slots[1].present = 1;
    update.slots[1].changed = PU_CAMERA_X | PU_CAMERA_Z | PU_VIEW_B;
    WritePlayerUpdate(update, &s);
    seed("player_update", StreamBytes(s));
    s.Reset();
    TerritoryEntry territory[3] = {{1, 2, 0, 4}, {5, 6, 2, 1}, {70, 2, 0, 0}};
    WriteTerritory(9, territory, 3, &s);
    seed("territory", StreamBytes(s));
    s.Reset();
    static GangStatusMessage gang{};
    gang.money = 5000;
    gang.count = 1;
    gang.entries[0].actor = 1;
    gang.entries[0].pathGoal[0] = 20.0f;
    WriteGangStatus(gang, &s);
    seed("gang_status", StreamBytes(s));
    // Copies a packet exactly as it lies in memory. That works for the fixed packets, while the
    // bit-stream messages have to go through their writers.
    auto bytesOf = [](const auto& m) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&m);
        return Bytes(p, p + sizeof(m));
    };
    static GangTablePacket table{};
    table.id = ID_GANG_TABLE;
    table.controlledActor[1] = 2;
    table.vehicle[1] = 1;
    table.hour = 13;
    seed("gang_table", bytesOf(table));
    HitPacket hit{};
    // A stamped packet needs both set: the prefix as its first byte and the real id after the
    // time.
    hit.stampId = TIMESTAMP_PREFIX;
    hit.id = ID_HIT;
    hit.actor = 1;
    hit.damage = 20;
    seed("hit", bytesOf(hit));
    ActorKilledPacket killed{ID_ACTOR_KILLED, 2, 7};
    seed("actor_killed", bytesOf(killed));
    GameOverPacket over{};
    over.id = ID_GAME_OVER;
    CopyTextField(over.text, sizeof(over.text), "Somebody reached 500 points first!");
    seed("game_over", bytesOf(over));
    TimeSyncPacket sync{};
    sync.stampId = TIMESTAMP_PREFIX;
    sync.id = ID_TIME_SYNC;
    seed("time_sync", bytesOf(sync));
}

void DispatchSeeds() {
    // The first byte is the length of the lobby message. Nothing follows the message, so the
    // running game gets no input from these seeds.
    auto toServer = [](const char* name, const Bytes& message) {
        Bytes framed{uint8_t(message.size())};
        framed.insert(framed.end(), message.begin(), message.end());
        Seed("server_dispatch", name, framed);
    };
    // The same framing as in ClientStateSeeds, into the corpus of the client's dispatch target.
    auto toClient = [](const char* name, const Bytes& message) {
        Bytes framed;
        if (message.size() < 255) {
            framed.push_back(uint8_t(message.size()));
        } else {
            framed = {255, uint8_t(message.size() >> 8), uint8_t(message.size() & 0xFF)};
        }
        framed.insert(framed.end(), message.begin(), message.end());
        Seed("client_dispatch", name, framed);
    };
    auto bytesOf = [](const auto& m) {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(&m);
        return Bytes(at, at + sizeof(m));
    };
    ClientLobbyPacket lobby{ID_CLIENT_LOBBY, 1, 7, 2, 3, 1, 1};
    toServer("lobby", bytesOf(lobby));
    ChatPacket chat{};
    chat.id = ID_CHAT;
    CopyTextField(chat.text, sizeof(chat.text), "hello <everyone> 100%");
    toServer("chat", bytesOf(chat));
    RemoteConsolePacket rcon{};
    rcon.id = ID_REMOTE_CONSOLE;
    CopyTextField(rcon.password, sizeof(rcon.password), "fuzzpass");
    CopyTextField(rcon.command, sizeof(rcon.command), "say remote");
    toServer("remote_console", bytesOf(rcon));
    ClientGamePacket game{};
    StampMessage(&game);
    toServer("client_game", bytesOf(game));
    ClientStatusPacket status{ID_CLIENT_STATUS, 100, 30, 5, 0, -1, 1};
    toServer("client_status", bytesOf(status));
    // Here the id is the entire message.
    toServer("victory", Bytes{ID_VICTORY});
    // The running game's messages: nothing for the lobby, then framed as the client's are.
    auto toServerGame = [](const char* name, const Bytes& message) {
        // The leading 0 says that the first player's lobby message has no bytes, so everything
        // after it belongs to the running game. A message of 10 bytes starts 0, 10 and one of 300
        // bytes starts 0, 255, 1, 44.
        Bytes framed{0};
        if (message.size() < 255) {
            framed.push_back(uint8_t(message.size()));
        } else {
            framed.insert(framed.end(), {255, uint8_t(message.size() >> 8), uint8_t(message.size() & 0xFF)});
        }
        framed.insert(framed.end(), message.begin(), message.end());
        Seed("server_dispatch", name, framed);
    };
    netlib::BitStream stream;
    OrderMessage order{};
    order.kind = 1;
    order.selection = 7;
    WriteOrder(order, &stream);
    toServerGame("game_order", StreamBytes(stream));
    stream.Reset();
    // The first three tiles are owned and the rest are zero. The array must match the city size
    // passed to the writer below, one byte per tile.
    static uint8_t owned[GAME_CITY_SIZE * GAME_CITY_SIZE] = {1, 1, 1};
    WriteClientTerritoryData(5, GAME_CITY_SIZE, owned, &stream);
    toServerGame("game_territory", StreamBytes(stream));
    stream.Reset();
    ControlInputMessage input{};
    input.keyCount = 1;
    WriteControlInput(input, &stream);
    toServerGame("game_controls", StreamBytes(stream));
    ClientPurchasePacket purchase{ID_CLIENT_PURCHASE, PURCHASE_WEAPON, 3};
    toServerGame("game_purchase", bytesOf(purchase));
    ActorSpeakRequestPacket speak{};
    speak.id = ID_ACTOR_SPEAK_REQUEST;
    speak.actor = 50;
    CopyTextField(speak.text, sizeof(speak.text), "over here");
    toServerGame("game_speak", bytesOf(speak));
    toServerGame("game_victory", Bytes{ID_VICTORY});

    // The chat packet built for the server is sent to the client unchanged, as both directions use
    // the same layout.
    toClient("chat", bytesOf(chat));
    PlayerGangPacket table{};
    table.id = ID_PLAYER_GANG;
    table.record.slotUsed[0] = 1;
    table.record.gangColour[0] = 3;
    table.record.phase = PHASE_LOBBY;
    CopyTextField(table.record.playerName[0], sizeof(table.record.playerName[0]), "Fuzzer");
    toClient("player_gang", bytesOf(table));
    NotificationPacket notice{};
    notice.id = ID_NOTIFICATION;
    CopyTextField(notice.text, sizeof(notice.text), "Fuzzer has connected");
    notice.red = notice.green = notice.blue = 255;
    toClient("notification", bytesOf(notice));
    StartGamePacket start{};
    start.id = ID_START_GAME;
    CopyTextField(start.mapName, sizeof(start.mapName), "Map Name");
    start.mapIndex = 1;
    start.seed = 1234;
    start.startFlag = 1;
    toClient("start_game", bytesOf(start));
}

void VideoSeeds() {
    // The movie writer works on a file, so the movie goes to the private folder first and is
    // copied from there; if it fails, the video corpus gets no file from here.
    if (WriteRedOverBlueMovie("seed.mpeg", 32, 32, 3)) Seed("video", "red_over_blue.mpeg", ReadAll("seed.mpeg"));
}

}  // namespace

void MasterSeeds() {
    const Bytes sender = {127, 0, 0, 1, 0x14, 0xAB};
    // Puts the six sender bytes in front, as the master target expects. The stream's bytes are
    // kept in `body` because begin and end must come from the same vector.
    auto withSender = [&sender](const netlib::BitStream& s) {
        Bytes bytes = sender;
        const Bytes body = StreamBytes(s);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    netlib::BitStream login;
    login.Write(uint8_t(MASTER_LOGIN_RESPONSE));
    login.Write(uint8_t(1));
    login.Write(uint32_t(41));
    login.Write(uint32_t(2));
    // Five letters, ten written zeros and the literal's own final zero make the 16 bytes of the
    // name field.
    login.WriteBytes("alice\0\0\0\0\0\0\0\0\0\0", 16);
    Seed("master_message", "login", withSender(login));
    netlib::BitStream whos;
    whos.Write(uint8_t(MASTER_WHOS_ONLINE_LIST));
    // The count has to match the rows that follow, two of 17 bytes: a zero-filled name of 16 and
    // one more byte.
    whos.Write(uint32_t(2));
    for (const char* name : {"alice", "bob"}) {
        char field[16] = {};
        std::snprintf(field, sizeof(field), "%s", name);
        whos.WriteBytes(field, 16);
        whos.Write(uint8_t(0));
    }
    Seed("master_message", "whos_online", withSender(whos));
    netlib::BitStream chat;
    chat.Write(uint8_t(MASTER_GLOBAL_CHAT_RELAY));
    // The 5 is the length of the text behind it, which is sent without a final zero.
    chat.Write(uint8_t(5));
    chat.WriteBytes("hello", 5);
    chat.WriteBytes("\xFF\xE1\xE1\xE1", 4);
    chat.Write(int32_t(7));
    Seed("master_message", "chat", withSender(chat));
    netlib::BitStream ranks;
    ranks.Write(uint8_t(MASTER_RANKINGS));
    ranks.Write(uint32_t(1));
    ranks.WriteBytes("alice\0\0\0\0\0\0\0\0\0\0", 16);
    ranks.Write(uint8_t(0));
    for (uint32_t v : {0u, 1500u, 12u, 3u}) ranks.Write(v);
    Seed("master_message", "rankings", withSender(ranks));

    ServerListEntry entry;
    ClearServerEntry(&entry);
    // On a little-endian machine the bytes lie in memory as 7F 00 00 01, the same four that
    // `sender` starts with.
    entry.address = 0x0100007F;
    entry.port = 5123;
    SetServerRule(&entry, "Game name", "Stand-in Box", 0, 1);
    // A null text goes with the rules whose value is the number; the name above passes its text
    // and a 0.
    SetServerRule(&entry, "Players", nullptr, 3, 1);
    SetServerRule(&entry, "GamePort", nullptr, 5123, 1);
    netlib::BitStream list;
    // The list opens with its entry count, which must equal the number of WriteServerListEntry
    // calls below.
    list.WriteCompressed(uint16_t(2));
    WriteServerListEntry(&list, entry);
    // Changing the address makes the second entry a different server, while port and rules stay as
    // they were.
    entry.address = 0x0200007F;
    WriteServerListEntry(&list, entry);
    Seed("server_list", "two_servers", StreamBytes(list));
    netlib::BitStream full;
    full.Write(uint8_t(MASTER_SET_SERVER));
    // Copied by its number of bits and not of bytes, as the list may end inside a byte and the
    // padding is no part of it.
    full.WriteBits(list.GetData(), list.GetNumberOfBitsUsed(), false);
    Seed("master_message", "full_list", withSender(full));
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT GAME_FOLDER\n");
        return 2;
    }
    // Both paths are resolved before FuzzStart, which moves the process into its private folder.
    // The seeds are then written outside that folder and remain when it is removed at exit.
    Output = fs::absolute(argv[1]);
    Game = fs::absolute(argv[2]);
    FuzzStart();
    PackageSeeds();
    CityMapSeeds();
    ImageSeeds();
    FromGame("lua_script", {".lua"}, 4);  // the AI script
    SettingsSeeds();
    ConsoleSeeds();
    ProtocolSeeds();
    BitStreamSeeds();
    LanSeeds();
    MasterSeeds();
    DispatchSeeds();
    ClientStateSeeds();
    TextSeeds();
    VideoSeeds();
    FromGame("cloud", {".dat"}, 4);
    SnapshotSeeds();
    // A count, then that many points. The second file holds four points, two triangles and a 4 by
    // 4 matrix whose last row moves by 5, 0, -5.
    Seed("tk", "points.tk", Text("2\n1 2 3\n-4 5.5 6\n"));
    Seed("tk", "mesh_with_transform.tk",
         Text("4\n0 0 0\n1 0 0\n0 0 1\n1 0 1\n2\n0 1 2\n1 3 2\n1 0 0 0 0 1 0 0 0 0 1 0 5 0 -5 1\n"));
    std::printf("fuzz_seeds: %d seed files in %s\n", Written, Output.c_str());
    return 0;
}
