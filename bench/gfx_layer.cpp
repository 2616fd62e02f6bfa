// Costs of the drawing layer's per-frame paths: matrix routines, effect
// parameters set by name, and the bounds checks every draw goes through.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/recording_device.h"

using namespace gfx;

// The three matrices are built once outside the loop, so an iteration costs exactly two
// multiplications, world by view and then that result by projection.
static void MatrixMultiplyChain(benchmark::State& state) {
    Matrix world = MatrixRotationYawPitchRoll(0.1f, 0.2f, 0.3f);
    Matrix view = MatrixLookAtLH({0, 5, -10}, {0, 0, 0}, {0, 1, 0});
    Matrix proj = MatrixPerspectiveFovLH(1.0f, 1.33f, 0.065f, 1000.0f);
    for (auto _ : state) benchmark::DoNotOptimize(MatrixMultiply(MatrixMultiply(world, view), proj));
}
BENCHMARK(MatrixMultiplyChain);

static void MatrixInvert(benchmark::State& state) {
    // A rotation combined with a translation can always be inverted, so a singular matrix is never
    // what gets timed.
    Matrix m = MatrixMultiply(MatrixRotationYawPitchRoll(0.1f, 0.2f, 0.3f), MatrixTranslation(1, 2, 3));
    Matrix out;
    for (auto _ : state) benchmark::DoNotOptimize(MatrixInverse(m, &out));
}
BENCHMARK(MatrixInvert);

namespace {

struct Fixture {
    Fixture() {
        driver = CreateRecordingDriver();
        PresentParams p{};
        p.backBufferWidth = 800;
        p.backBufferHeight = 600;
        driver->CreateDevice(0, DeviceKind::Hardware, VertexProcessing::Hardware, &p, &device);
        static_cast<DeviceCore*>(device)->recording = false;  // measure the checks, not the log
    }
    // The device goes first, while the driver that made it still exists. Benchmarks release their
    // own effects and buffers before this runs, because the fixture is destroyed when they return.
    ~Fixture() {
        device->Release();
        driver->Release();
    }
    Driver* driver = nullptr;
    Device* device = nullptr;
};

}  // namespace

static void EffectSetByName(benchmark::State& state) {
    Fixture f;
    const char text[] =
        "struct Light\n float3 direction\n float4 color\nend\nparam float4x4 worldViewProj\nparam Light lights[8]\n"
        "technique T\n pass P\n  vertex\n  <<<\n  void main() {}\n  >>>\n  fragment\n  <<<\n  void main() {}\n  >>>\n "
        "end\nend\n";
    Effect* fx = nullptr;
    // The length leaves out the terminating zero that sizeof counts.
    f.device->CreateEffect(text, sizeof text - 1, "bench", &fx, nullptr);
    Matrix m = MatrixIdentity();
    for (auto _ : state) {
        fx->SetMatrix("worldViewProj", m);
        // A longer name to resolve than the plain parameter above: an array, its element 5 of 8,
        // and then a member of the struct.
        fx->SetVector("lights[5].color", {1, 1, 1, 1});
    }
    fx->Release();
}
BENCHMARK(EffectSetByName);

static void UserPointerDrawChecks(benchmark::State& state) {
    Fixture f;
    // Each vertex is 13 floats, which gives the stride of 52 bytes passed to the draw. For 1000
    // triangles that makes 3000 vertices or 39,000 floats.
    std::vector<float> vertices(size_t(state.range(0)) * 3 * 13);
    f.device->SetFvf(0x352);
    for (auto _ : state) f.device->DrawPrimitiveUP(Primitive::TriangleList, int(state.range(0)), vertices.data(), 52);
}
BENCHMARK(UserPointerDrawChecks)->Arg(1000);

static void IndexedDrawChecks(benchmark::State& state) {
    Fixture f;
    int quads = int(state.range(0));
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    // A quad takes 4 vertices and 6 two-byte indices. With 4096 quads that is 16,384 vertices,
    // which 16-bit indices can still address, and 24,576 indices.
    f.device->CreateVertexBuffer(uint32_t(quads) * 4 * 52, 0, 0x352, Pool::Managed, &vb);
    f.device->CreateIndexBuffer(uint32_t(quads) * 6 * 2, 0, Format::Index16, Pool::Managed, &ib);
    f.device->SetFvf(0x352);
    f.device->SetStreamSource(0, vb, 0, 52);
    f.device->SetIndices(ib);
    // Two triangles per quad: 8192 triangles use all 24,576 indices, so the draw reaches exactly
    // to the end of the index buffer.
    for (auto _ : state) f.device->DrawIndexedPrimitive(Primitive::TriangleList, 0, 0, quads * 4, 0, quads * 2);
    // Both buffers are unbound before they are released, so the device is not left with bindings
    // to them.
    f.device->SetStreamSource(0, nullptr, 0, 0);
    f.device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}
BENCHMARK(IndexedDrawChecks)->Arg(4096);
