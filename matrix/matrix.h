// Terrain grids ("matrices"): numbered height fields of xsegs x zsegs tiles, each tile showing a
// cell of one texture, edited point by point, shifted with wrap-around for endless terrain and
// drawn by every camera. Heights live in the grid until UpdateMatrix copies them to the device.
//
// Names: the vector store owns DeleteMatrix(id) and ScaleMatrix(id, x, y, z). Terrain commands
// that would take the same arguments end in "Grid" instead: DeleteMatrixGrid, ScaleMatrixGrid.
#pragma once

namespace zarvo {

// ---- Making and deleting ---------------------------------------------------------------------------
void MakeMatrix(int id, float width, float depth, int xsegs, int zsegs);  // flat grid, wireframe until textured
void DeleteMatrixGrid(int id);                                            // frees the grid and its buffers

// ---- Texture and tiles -------------------------------------------------------------------------------
void PrepareMatrixTexture(int id, int image, int across, int down);  // texture in across x down cells, every tile 1
void FillMatrix(int id, float height, int tile);                     // every height and every tile
void RandomizeMatrix(int id, int maximum);                           // heights 0..maximum-1 from Rnd's generator
void SetMatrixHeight(int id, int x, int z, float height);            // one grid point, 0..xsegs x 0..zsegs
void SetMatrixNormal(int id, int x, int z, float nx, float ny, float nz);  // one grid point's normal
void SetMatrixTile(int id, int x, int z, int tile);                  // one tile, 0..xsegs-1 x 0..zsegs-1
void UpdateMatrix(int id);                                           // copies heights, normals and tiles to the device

// ---- Shifts (the device's copy changes at the next UpdateMatrix) ------------------------------------
void ShiftMatrixUp(int id);     // rows move to higher z, the last tile row wraps to row 0
void ShiftMatrixDown(int id);   // rows move to lower z, row 0 wraps to the last
void ShiftMatrixLeft(int id);   // columns move to lower x, column 0 wraps to the last
void ShiftMatrixRight(int id);  // columns move to higher x, the last tile column wraps to 0

// ---- Drawing settings ------------------------------------------------------------------------------
void SetMatrixWireframeOn(int id);   // lines only
void SetMatrixWireframeOff(int id);  // filled tiles
void SetMatrix(int id, int wireframe, int transparency, int cull, int filter, int lighting, int fog,
               int ambient);                                  // flags (1 = on) and the texture filter
void SetMatrixTexture(int id, int addressMode, int mipFilter);  // 0 wrap, 1 mirror, 2 clamp; mip filter
void GhostMatrixOn(int id, int mode = 0);                    // blended (modes 0..4), drawn late
void GhostMatrixOff(int id);                                 // opaque, drawn in order
void SetMatrixTrim(int id, float u, float v);                // inset of each tile's texture cell
void SetMatrixPriority(int id, int flag);                    // 1: drawn after the objects

// ---- Placement --------------------------------------------------------------------------------------
void PositionMatrix(int id, float x, float y, float z);   // the grid's corner point
void RotateMatrix(int id, float x, float y, float z);     // degrees (a new grid lies at 90, 0, 0)
void ScaleMatrixGrid(int id, float x, float y, float z);  // percentages
void PositionMatrixToVector(int id, int vector);          // position from a 3D vector, then UpdateMatrix
void SetVectorToMatrixPosition(int vector, int id);       // the vector := the position

// ---- Queries -----------------------------------------------------------------------------------------
float GetGroundHeight(int id, float x, float z);  // height on the tile's triangles at (x, z)
float GetMatrixHeight(int id, int x, int z);      // stored height of a grid point
int MatrixExist(int id);                          // 1 or 0
int MatrixTileCount(int id);                      // across x down
int MatrixTextureState(int id);                   // 1 when textured
int MatrixWireframeState(int id);                 // the wireframe flag
float MatrixPositionX(int id);                    // position
float MatrixPositionY(int id);  // position
float MatrixPositionZ(int id);  // position

}  // namespace zarvo
