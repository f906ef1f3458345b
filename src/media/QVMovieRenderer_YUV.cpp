/*
 * Draws planar YUV frames off screen with GLES2 and reads the pixels back as RGBA.
 * SetupConfigurations() builds the framebuffer and the program and has to succeed before Present()
 * yields a picture. RenderFrame() uploads the planes through SetFrame(), binds them in
 * PrepareRender() and draws one quad; Present() then copies the result out with its rows reversed.
 * The textures and the drawable size persist between calls, so the last picture can be drawn again
 * without a new frame.
 */
#include "media/QVMovieRenderer_YUV.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "media/CQVDataBuf.h"
#include "media/EglSurfacelessContext.h"
#include "media/MediaTrace.h"
#include "media/QVMovieFrame.h"

const char* const QVMovieRenderer_YUV::kVertexShader =
    "attribute vec4 position;\n attribute vec2 texcoord;\n uniform mat4 modelViewProjectionMatrix;\n varying vec2 "
    "v_texcoord;\n \n void main()\n {\n gl_Position = modelViewProjectionMatrix * position;\n v_texcoord = "
    "texcoord.xy;\n }\n";

// Chroma is stored around 0.5, so subtracting 0.5 makes neutral samples add nothing and r = g = b
// = y. With y = 0.5 and a v sample of 0.75, r = 0.5 + 1.402 * 0.25 = 0.8505. Results outside 0 to
// 1 are clamped when written to the 8-bit renderbuffer.
const char* const QVMovieRenderer_YUV::kFragmentShader =
    "varying highp vec2 v_texcoord;\n uniform sampler2D s_texture_y;\n uniform sampler2D s_texture_u;\n uniform "
    "sampler2D s_texture_v;\n \n void main()\n {\n highp float y = texture2D(s_texture_y, v_texcoord).r;\n highp "
    "float u = texture2D(s_texture_u, v_texcoord).r - 0.5;\n highp float v = texture2D(s_texture_v, v_texcoord).r - "
    "0.5;\n highp float r = y + 1.402 * v;\n highp float g = y - 0.344 * u - 0.714 * v;\n highp float b = y + 1.772 "
    "* u;\n gl_FragColor = vec4(r,g,b,1.0);\n }\n";

namespace {

// Triangle strip over the whole viewport; the first texture row is drawn at the top.
constexpr GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
constexpr GLfloat kTexCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
// Orthographic projection for left -1, right 1, bottom -1, top 1, near -1, far 0: x and y
// pass unchanged.
constexpr GLfloat kProjection[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, 0, 0, 0, 1, 1};

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%x", value);
  return text;
}

void LogGlErrors(const char* call) {
  // GL may hold several error flags at once; reading until none is left keeps an old error from
  // being blamed on a later call.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    MEDIA_TRACE(1, "error::after " << call << "() glError (0x" << Hex(e) << ")");
  }
}

GLuint CompileShader(GLenum type, const char* text) {
  GLuint shader = glCreateShader(type);
  if (shader == 0 || shader == GL_INVALID_ENUM) {
    MEDIA_TRACE(1, "Failed to create shader " << type);
    return 0;
  }
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    MEDIA_TRACE(1, "Failed to compile shader:\n" << log);
    // The caller gets only 0 and could not delete the failed shader itself.
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::unique_ptr<QVMovieRenderer_YUV> QVMovieRenderer_YUV::Create(std::string* error) {
  auto context = EglSurfacelessContext::Create(error);
  if (!context) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<QVMovieRenderer_YUV>(new QVMovieRenderer_YUV(std::move(context)));
}

QVMovieRenderer_YUV::QVMovieRenderer_YUV(std::unique_ptr<EglSurfacelessContext> context)
    : context_(std::move(context)) {}

QVMovieRenderer_YUV::~QVMovieRenderer_YUV() {
  // GL objects can be deleted only while their context is current. context_ is a member and
  // therefore outlives this body.
  if (context_->MakeCurrent()) {
    for (GLuint& t : textures_) {
      if (t) glDeleteTextures(1, &t);
    }
    ReleaseResource();
  }
}

// Needs the context current. Each name is zeroed after deletion so that a second call skips it.
// The textures are not included; the destructor deletes them.
void QVMovieRenderer_YUV::ReleaseResource() {
  if (framebuffer_) {
    glDeleteFramebuffers(1, &framebuffer_);
    LogGlErrors("glDeleteFramebuffers");
    framebuffer_ = 0;
  }
  if (renderbuffer_) {
    glDeleteRenderbuffers(1, &renderbuffer_);
    LogGlErrors("glDeleteRenderbuffers");
    renderbuffer_ = 0;
  }
  if (program_) {
    glDeleteProgram(program_);
    LogGlErrors("[ReleaseResource]glDeleteProgram");
    program_ = 0;
  }
  glFinish();
}

void QVMovieRenderer_YUV::BuildBuffers(int width, int height) {
  // Drops errors left by earlier calls, so the checks that follow report only what this setup
  // causes.
  while (glGetError() != GL_NO_ERROR) {
  }
  // A repeated setup would otherwise overwrite the old names below and leak their objects.
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (renderbuffer_) glDeleteRenderbuffers(1, &renderbuffer_);
  glGenFramebuffers(1, &framebuffer_);
  LogGlErrors("glGenFramebuffers");
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  LogGlErrors("glBindFramebuffer");
  glGenRenderbuffers(1, &renderbuffer_);
  LogGlErrors("glGenRenderbuffers");
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
  LogGlErrors("glBindRenderbuffer");
  // The storage the phone's layer gives the renderbuffer: 8 bits per channel.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
  if (GLenum e = glGetError(); e != GL_NO_ERROR) MEDIA_TRACE(1, "failed to setup GL " << Hex(e));
}

bool QVMovieRenderer_YUV::SetupConfigurations(int width, int height) {
  if (!context_->MakeCurrent() || width <= 0 || height <= 0) return false;
  BuildBuffers(width, height);
  // The drawable takes the size GL reports for the renderbuffer that BuildBuffers() left bound,
  // not the size asked for.
  GLint w = 0, h = 0;
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    MEDIA_TRACE(1, "failed to setup GL " << Hex(e));
    return false;
  }
  drawableWidth_ = w;
  drawableHeight_ = h;
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    MEDIA_TRACE(1, "[SetupConfigurations]failed to make complete framebuffer object " << Hex(status));
    return false;
  }
  if (!LoadShaders()) return false;
  // Reached only with a complete framebuffer and a linked program, the two things drawing and
  // reading back depend on.
  configured_ = true;
  return true;
}

void QVMovieRenderer_YUV::SetViewSize(int width, int height, bool) {
  if (!context_->MakeCurrent() || width <= 0 || height <= 0) return;
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
  // New storage under the same name stays attached to the framebuffer, so neither the framebuffer
  // nor the program is rebuilt. The old pixels are lost until the next RenderFrame().
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  drawableWidth_ = width;
  drawableHeight_ = height;
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    MEDIA_TRACE(3, "OK setup GL framebuffer " << width << ":" << height);
  } else {
    MEDIA_TRACE(1, "[SetViewSize]failed to make complete framebuffer object " << Hex(status));
  }
}

bool QVMovieRenderer_YUV::LoadShaders() {
  if (program_) {
    glDeleteProgram(program_);
    program_ = 0;
  }
  program_ = glCreateProgram();
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
  bool ok = vertex != 0 && fragment != 0;
  if (ok) {
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    // Attribute locations take effect only at link time, so they are bound first. RenderFrame()
    // feeds positions to 0 and texture coordinates to 1 by number.
    glBindAttribLocation(program_, 0, "position");
    glBindAttribLocation(program_, 1, "texcoord");
    glLinkProgram(program_);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
      MEDIA_TRACE(1, "Failed to link program " << program_);
      ok = false;
    } else {
      matrixUniform_ = glGetUniformLocation(program_, "modelViewProjectionMatrix");
      samplerUniforms_ = {glGetUniformLocation(program_, "s_texture_y"), glGetUniformLocation(program_, "s_texture_u"),
                          glGetUniformLocation(program_, "s_texture_v")};
    }
  }
  // Attached shaders are only marked for deletion and live as long as the program, so they can be
  // let go here whether or not linking worked.
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  LogGlErrors("glDeleteShader");
  if (!ok) {
    glDeleteProgram(program_);
    LogGlErrors("[LoadShaders]glDeleteProgram");
    program_ = 0;
    MEDIA_TRACE(1, "Failed to setup GL program");
    return false;
  }
  MEDIA_TRACE(3, "OK setup GL program");
  return true;
}

void QVMovieRenderer_YUV::SetFrame(const QVVideoFrame& frame) {
  if (!YuvPlanesFit(frame)) return;  // the textures keep the previous picture
  const auto& yuv = static_cast<const QVVideoFrameYUV&>(frame);
  const auto w = static_cast<GLsizei>(frame.width);
  const auto h = static_cast<GLsizei>(frame.height);
  const GLsizei cw = (w + 1) / 2;
  const GLsizei ch = (h + 1) / 2;
  // Plane rows are packed without padding. Under GL's default alignment of 4, a row 5 bytes wide
  // would be read as 8, skewing the picture and running past the end of the plane.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Names are made on the first frame that fits, so a nonzero textures_[0] also tells
  // PrepareRender() that there is a picture to draw.
  if (!textures_[0]) glGenTextures(3, textures_.data());
  const CQVDataBuf* planes[3] = {yuv.luma, yuv.chromaB, yuv.chromaR};
  for (int i = 0; i < 3; ++i) {
    glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(i)]);
    // Allocates the texture anew for each upload, so the frame size may change from one frame to
    // the next.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, i == 0 ? w : cw, i == 0 ? h : ch, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 planes[i]->GetBuffer());
    // GLES2 samples textures whose sides are not powers of two as black unless they are clamped
    // and filtered without mipmaps, and the defaults are neither.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
}

// Puts plane i on texture unit i and points sampler i at it. glUniform1i writes to the program in
// use, so glUseProgram() has to come first.
bool QVMovieRenderer_YUV::PrepareRender() {
  if (!textures_[0]) return false;
  for (int i = 0; i < 3; ++i) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
    glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(i)]);
    glUniform1i(samplerUniforms_[static_cast<size_t>(i)], i);
  }
  return true;
}

void QVMovieRenderer_YUV::RenderFrame(const QVVideoFrame* frame, int extraHeight, int extraWidth) {
  if (!context_->MakeCurrent()) return;
  if (framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // The viewport may exceed the drawable, which crops the picture: with a 640 x 360 drawable and
  // extraHeight 8 it is 368 high, and its top 8 rows fall outside.
  glViewport(0, 0, drawableWidth_ + extraWidth, drawableHeight_ + extraHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program_);
  // Comes before PrepareRender() because uploading binds each plane to whichever unit is active;
  // PrepareRender() then restores one plane per unit.
  if (frame) SetFrame(*frame);
  if (program_ && PrepareRender()) {
    glUniformMatrix4fv(matrixUniform_, 1, GL_FALSE, kProjection);
    // No buffer object is bound, so GL reads the vertices from these arrays during glDrawArrays();
    // they must stay alive until then.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kTexCoords);
    glEnableVertexAttribArray(1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  if (renderbuffer_) glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
}

bool QVMovieRenderer_YUV::Present(RgbaPicture& out) {
  if (!configured_ || !context_->MakeCurrent()) return false;
  readback_.Resize(drawableWidth_, drawableHeight_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // RGBA rows are always a multiple of 4 bytes, so GL's default pack alignment adds no padding and
  // the rows lie width * 4 apart.
  glReadPixels(0, 0, drawableWidth_, drawableHeight_, GL_RGBA, GL_UNSIGNED_BYTE, readback_.bytes.data());
  // A picture that already has the right size keeps its memory, since the loop overwrites every
  // row.
  if (out.width != drawableWidth_ || out.height != drawableHeight_) out.Resize(drawableWidth_, drawableHeight_);
  // At height 360, output row 0 comes from readback row 359 and output row 359 from row 0.
  for (int y = 0; y < drawableHeight_; ++y) {  // GL reads the bottom row first
    std::memcpy(out.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(out.stride),
                readback_.bytes.data() + static_cast<size_t>(drawableHeight_ - 1 - y) * static_cast<size_t>(out.stride),
                static_cast<size_t>(out.stride));
  }
  return true;
}
