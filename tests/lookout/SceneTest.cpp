/*
 * Renders the client's scene and checks the resulting pixels and the number of graphics library
 * calls. Packets delivered to a GameSession create and move entities, DrawFrame draws them with
 * the ground, labels and text display, and the back buffer is then read or saved as a PNG.
 * SceneTest sets up and tears down the GPU resources around a test; SceneReferenceTest adds a 320
 * by 240 frame, a second font and a fixed set of entities for close comparison. Resources must be
 * released before the device goes, and TearDown checks that none is left.
 */
#include "Camera.h"
#include "ClientEntity.h"
#include "EntityResources.h"
#include "GpuTestSupport.h"
#include "Ground.h"
#include "Hud.h"
#include "HudFont.h"
#include "LabelRenderer.h"
#include "LibraryCalls.h"
#include "LookoutTestSupport.h"
#include "ProgramTestSupport.h"
#include "SceneRenderer.h"
#include "SessionTestSupport.h"

#include <unistd.h>

namespace {

class SceneTest : public GpuTest {
protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A skip or fatal failure in the base only returns from the base method, so it has to be
    // tested for here.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(chdir(LOOKOUT_RES_DIR "/.."), 0);  // the program's directory, where res/ lives
    std::string error;
    ASSERT_TRUE(LoadEntityResources(m_device, &error)) << error;
    ASSERT_TRUE(LabelRenderer::Instance()->Init(m_device, 100, 48, 15)) << GfxGetLastError();
    m_hud = new HudFont(m_device, "宋体", 12, 0xFF000000);
    ASSERT_TRUE(m_hud->IsLoaded()) << GfxGetLastError();
    m_ground = new Ground(m_device, "res/bk.bmp", 10000, 10000, 100, 100);
    ASSERT_TRUE(m_ground->IsLoaded()) << GfxGetLastError();
    m_camera.SetPosition(D3DXVECTOR3(0, 100, -100));
    m_camera.SetLook(D3DXVECTOR3(0, -0.8f, 0.8f));
  }
  void TearDown() override {
    // Every GPU resource goes before the device.
    m_session.DeleteEntities();
    // Drops what the device still has bound before the owners below are deleted. The null check
    // covers a setup that ended early.
    if (m_device) UnbindResources(m_device);
    delete m_ground;
    delete m_hud;
    LabelRenderer::Instance()->Release();
    ReleaseEntityResources();
    if (m_device) {
      // Counts the device's resources still alive, so one that a test leaves unreleased fails
      // here.
      EXPECT_EQ(m_device->GetLiveResourceCount(), 0u);
    }
    GpuTest::TearDown();
  }
  // Taken by value because HandlePacket wants a pointer to a non-const packet.
  void Deliver(BkPacket packet) { m_session.HandlePacket(&packet); }
  void Render(bool wireframeOnly = false) {
    // A constant 12.5 in place of a measured value keeps the text display the same from frame to
    // frame.
    DrawFrame(m_device, &m_camera, static_cast<int>(m_width), static_cast<int>(m_height), m_ground,
              m_hud, HudLines(12.5f, m_session.GetPlayer(), GetEntityCount()), wireframeOnly);
  }
  // Pixels in the rectangle whose colour is near the given one.
  int CountNear(unsigned left, unsigned top, unsigned right, unsigned bottom, uint32_t colour,
                int tolerance) {
    // GetBackBuffer hands over a reference that the Release below must give back.
    IDirect3DSurface9* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked;
    back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    int count = 0;
    for (unsigned y = top; y < bottom; ++y) {
      for (unsigned x = left; x < right; ++x) {
        // Rows are indexed as m_width pixels of 32 bits with no padding between them.
        if (ColourNear(static_cast<const uint32_t*>(locked.pBits)[y * m_width + x], colour,
                       tolerance))
          ++count;
      }
    }
    back->UnlockRect();
    back->Release();
    return count;
  }

  Camera m_camera;
  RecordingSender m_sender;
  // Declared after the camera and the sender, whose addresses it takes.
  GameSession m_session{&m_camera, &m_sender};
  HudFont* m_hud = nullptr;
  Ground* m_ground = nullptr;
};

TEST_F(SceneTest, LabelTextureShowsTheIdCentredOnTransparentTexels) {
  Entity e(42);
  IDirect3DTexture9* label = e.GetLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Width(), 100u);
  EXPECT_EQ(label->Height(), 48u);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(label->GetSurfaceLevel(0, &surface), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint32_t* texels = static_cast<const uint32_t*>(locked.pBits);
  // The bounds start at the opposite edges, so the first inked texel sets both.
  int inked = 0, left = 100, right = 0;
  for (unsigned y = 0; y < 48; ++y) {
    for (unsigned x = 0; x < 100; ++x) {
      const uint32_t t = texels[y * 100 + x];
      // Full alpha must carry the exact label colour and zero alpha must be all zero; partly
      // covered glyph edges are left unchecked.
      if ((t >> 24) == 0xFF) {
        EXPECT_TRUE(ColourNear(t, 0xFFD38227u, 0));
        ++inked;
        left = std::min<int>(left, x);
        right = std::max<int>(right, x);
      } else if ((t >> 24) == 0) {
        EXPECT_EQ(t & 0xFFFFFF, 0u);
      }
    }
  }
  EXPECT_EQ(texels[0], 0u);
  EXPECT_EQ(texels[48 * 100 - 1], 0u);
  surface->UnlockRect();
  surface->Release();
  EXPECT_GT(inked, 50);
  EXPECT_NEAR((left + right) / 2.0, 50.0, 3.0);  // centred
}

TEST_F(SceneTest, LabelsShareTheGlyphsOfTheirFont) {
  // Order matters: 42 loads two glyphs, 24 and 4224 reuse them, and 425 adds just the 5. Glyphs
  // thus outlive the entity that first needed them, as e is destroyed on each turn.
  const int ids[] = {42, 24, 4224, 425};
  const long loads[] = {2, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    const LibraryCalls before = LibraryCalls::Now();
    Entity e(ids[i]);
    EXPECT_EQ((LibraryCalls::Now() - before).GlyphLoads(), loads[i]) << ids[i];
  }
}

TEST_F(SceneTest, FrameShowsGroundEntitiesLabelsAndTheTextDisplay) {
  Deliver(Report(Brask::MSG_PLAYER_CREATED, 21, BkVector3(0, 0, 0), BkVector3()));
  // The move lifts the player from y = 0 to 25, so the picture also depends on MSG_MOVE being
  // applied.
  Deliver(Report(Brask::MSG_MOVE, 21, BkVector3(0, 25, 0), BkVector3()));
  Deliver(Report(Brask::MSG_ENTER_VIEW, 3, BkVector3(-30, 10, 40), BkVector3(0, 1, 0)));
  m_camera.Walk(80);  // the wheel brings the camera closer
  Render();
  IDirect3DSurface9* back = nullptr;
  m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DXSaveSurfaceToFileA(TempPath("scene.png").c_str(), D3DXIFF_PNG, back, nullptr, nullptr);
  back->Release();

  // Ground in the lower half: the tile and its grid lines, point sampled.
  EXPECT_GT(CountNear(0, 80, kWidth, kHeight, 0xFF8F9A6B, 0), 500);
  EXPECT_GT(CountNear(0, 80, kWidth, kHeight, 0xFF4E5A3A, 0), 20);
  // The player in the middle of the picture, solid orange with black wire edges.
  EXPECT_GT(CountNear(50, 75, 110, 115, 0xFFD38227, 1), 20);
  EXPECT_GT(CountNear(50, 75, 110, 115, 0xFF000000, 0), 10);
  // Labels: the label colour times the quad's, above the entities.
  EXPECT_GT(CountNear(0, 0, kWidth, 70, 0xFFAE4206, 3), 10);
  // The text display: black glyphs in the top-left corner.
  EXPECT_GT(CountNear(0, 0, 80, 56, 0xFF000000, 40), 30);
  EXPECT_EQ(CountNear(90, 0, kWidth, 12, 0xFF000000, 40), 0);
}

TEST_F(SceneTest, WireFrameOnlyDrawsNoSolidPass) {
  Deliver(Report(Brask::MSG_PLAYER_CREATED, 21, BkVector3(0, 25, 0), BkVector3()));
  m_camera.Walk(80);
  Render(true);
  // The full frame shows more than 20 orange pixels in this same region, so zero means the solid
  // pass was left out.
  EXPECT_EQ(CountNear(50, 75, 110, 115, 0xFFD38227, 1), 0);
  EXPECT_GT(CountNear(50, 75, 110, 115, 0xFF000000, 0), 10);
}

// A fixed scene keeps looking exactly like its reference pictures, which an earlier text and device
// code rendered.
class SceneReferenceTest : public SceneTest {
protected:
  // Set in the constructor so that the size is in place before SetUp runs.
  SceneReferenceTest() {
    m_width = 320;
    m_height = 240;
  }
  void SetUp() override {
    SceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(D3DXCreateFontA(m_device, 40, 0, 400, 1, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &m_bigFont),
              D3D_OK);
    // Six entities in fixed poses. The reference pictures and the register count in the
    // steady-frame test both depend on this set.
    Deliver(Report(Brask::MSG_PLAYER_CREATED, 21, BkVector3(0, 0, 0), BkVector3()));
    Deliver(Report(Brask::MSG_MOVE, 21, BkVector3(0, 25, 0), BkVector3(0, 0.4f, 0)));
    Deliver(Report(Brask::MSG_ENTER_VIEW, 3, BkVector3(-30, 10, 40), BkVector3(0, 1, 0)));
    Deliver(Report(Brask::MSG_ENTER_VIEW, 5, BkVector3(40, 30, 80), BkVector3(0, -1, 0)));
    Deliver(Report(Brask::MSG_ENTER_VIEW, 42, BkVector3(-20, 5, 60), BkVector3(0.3f, 2.5f, 0.2f)));
    Deliver(Report(Brask::MSG_ENTER_VIEW, 108, BkVector3(50, 15, 10), BkVector3(0, 0.2f, 0)));
    Deliver(Report(Brask::MSG_ENTER_VIEW, 7777, BkVector3(10, 40, 100), BkVector3(-0.4f, 3, 0)));
  }
  void TearDown() override {
    // Has to precede the base TearDown, which expects no live resource.
    SafeRelease(m_bigFont);
    SceneTest::TearDown();
  }
  // The frame of the client, then texts whose neighbouring glyphs share inked pixels.
  void RenderScene(bool wireframeOnly) {
    Render(wireframeOnly);
    // A second scene on top of the finished frame, with no clear in between, so both end up in one
    // picture.
    m_device->BeginScene();
    m_hud->DrawText(4, 200, "try rt r0 /7 f/ Direction");
    RECT rect{0, 150, static_cast<long>(m_width), 200};
    m_bigFont->DrawTextA(nullptr, "ffTy (j fw", -1, &rect, DT_CENTER | DT_VCENTER, 0xFF2040A0);
    m_device->EndScene();
  }
  // The calls of one frame drawn after another of the same scene.
  LibraryCalls SteadyFrame() {
    // The first frame absorbs one-time work such as loading glyphs, so the difference covers a
    // repeat frame alone.
    RenderScene(false);
    const LibraryCalls before = LibraryCalls::Now();
    RenderScene(false);
    return LibraryCalls::Now() - before;
  }
  // The back buffer as a PNG against the reference of that name, one level of rounding allowed.
  void ExpectReference(const char* name) {
    const std::string actual = TempPath(std::string("reference-") + name);
    IDirect3DSurface9* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    ASSERT_EQ(D3DXSaveSurfaceToFileA(actual.c_str(), D3DXIFF_PNG, back, nullptr, nullptr), D3D_OK);
    back->Release();
    Picture got, want;
    ASSERT_TRUE(got.Load(actual));
    ASSERT_TRUE(want.Load(std::string(LOOKOUT_FIXTURE_DIR) + "/" + name))
        << "no reference; the frame is " << actual;
    const ::testing::AssertionResult same = SamePicture(got, want, 1);
    EXPECT_TRUE(same) << "the frame is " << actual;
    // After a mismatch the file stays, so that the frame named in the message can be looked at.
    if (same) std::remove(actual.c_str());
  }

  ID3DXFont* m_bigFont = nullptr;
};

TEST_F(SceneReferenceTest, FramesMatchTheReferencePictures) {
  RenderScene(false);
  ExpectReference("scene.png");
  RenderScene(true);
  ExpectReference("scene-wireframe.png");
  // Drawn again after the wire frame to show that no state from that mode carries over into a
  // normal frame.
  RenderScene(false);
  ExpectReference("scene.png");
}

TEST_F(SceneReferenceTest, ASteadyFrameLoadsNoGlyphAndSetsOnlyWhatChanges) {
  const LibraryCalls frame = SteadyFrame();
  EXPECT_EQ(frame.GlyphLoads(), 0);
  EXPECT_EQ(frame["glTexImage2D"], 0);
  EXPECT_EQ(frame["glGetUniformLocation"], 0);
  EXPECT_EQ(frame["glSamplerParameteri"], 0);
  // Of each of the six entities: c0 to c4 for the solid pass, the colour c4 alone for the wire
  // frame.
  EXPECT_EQ(frame.uniformRegisters, 6 * 6);

  // Each further entity costs its two passes and its label, and no other call.
  for (int id = 200; id < 204; ++id) {
    Deliver(Report(Brask::MSG_ENTER_VIEW, id, BkVector3(static_cast<float>(id) - 230.0f, 20, 50),
                   BkVector3()));
  }
  // What remains is the cost of the four added entities; SteadyFrame draws one frame before it
  // measures, so first-time work for them is not counted.
  const LibraryCalls more = SteadyFrame() - frame;
  const std::map<std::string, long> perEntity = {{"glPolygonMode", 2},  {"glUniform4fv", 2},
                                                 {"glDrawElements", 2}, {"glUniformMatrix4fv", 1},
                                                 {"glBindTexture", 1},  {"glDrawArrays", 1}};
  for (const auto& entry : more.calls) {
    const auto expected = perEntity.find(entry.first);
    // A call missing from the table must not grow at all; glDrawElements, for one, grows by 4 * 2
    // = 8.
    EXPECT_EQ(entry.second, 4 * (expected == perEntity.end() ? 0 : expected->second))
        << entry.first;
  }
}

}  // namespace
