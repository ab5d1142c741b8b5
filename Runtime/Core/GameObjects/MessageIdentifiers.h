#pragma once
// The built-in messages: one static record each, named kName after the message, in the order
// of the built-in list (the order decides which definition wins a conflict). Each record
// holds its name, the script-side class its int argument stands for, the identifier (-1 until
// engine start), the parameter type and the option bits.
#include <cstdint>

#include "Runtime/Core/Objects/ClassIDs.h"

// Parameter types besides class identifiers (an object of that class).
enum MessageParameterType : int32_t
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterScriptObject = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocityChange = 100005,
    kMessageParameterAnimatorMove = 100006,
    kMessageParameterCollision2D = 100007,
    kMessageParameterAudioMixerFloat = 100008,
    kMessageParameterAudioMixerFlag = 100009,
    kMessageParameterCollider2DUpdate = 100010,
};

enum MessageOptions : int32_t
{
    kMessageOptionNone = 0,
    // Scripts may receive it: a class with a general handler handles it.
    kMessageOptionSendToScripts = 1,
    // Gets no identifier and cannot be delivered through the tables.
    kMessageOptionNoIdentifier = 2,
    // The script component does not receive it while disabled.
    kMessageOptionNotWhileDisabled = 4,
};

struct MessageIdentifier
{
    const char* name;
    const char* scriptParameterClass;
    int32_t messageID;
    int32_t parameterType;
    int32_t options;
};

// X(name, parameter type, script parameter class or nullptr, options)
#define KV_BUILTIN_MESSAGES(X)                                                                                    \
    X(OnTriggerEnter, kClassID_Collider, nullptr, 1)                                                              \
    X(OnTriggerExit, kClassID_Collider, nullptr, 1)                                                               \
    X(OnTriggerStay, kClassID_Collider, nullptr, 1)                                                               \
    X(OnCollisionEnter, kMessageParameterCollision, nullptr, 1)                                                   \
    X(OnCollisionExit, kMessageParameterCollision, nullptr, 1)                                                    \
    X(OnCollisionStay, kMessageParameterCollision, nullptr, 1)                                                    \
    X(OnCollisionEnter2D, kMessageParameterCollision2D, nullptr, 1)                                               \
    X(OnCollisionExit2D, kMessageParameterCollision2D, nullptr, 1)                                                \
    X(OnCollisionStay2D, kMessageParameterCollision2D, nullptr, 1)                                                \
    X(OnTriggerEnter2D, kClassID_Collider2D, nullptr, 1)                                                          \
    X(OnTriggerExit2D, kClassID_Collider2D, nullptr, 1)                                                           \
    X(OnTriggerStay2D, kClassID_Collider2D, nullptr, 1)                                                           \
    X(OnJointBreak2D, kClassID_Joint2D, nullptr, 1)                                                               \
    X(OnJointBreak, kMessageParameterFloat, nullptr, 1)                                                           \
    X(OnTransformChanged, kMessageParameterInt, nullptr, 0)                                                       \
    X(OnBeforeTransformParentChanged, kMessageParameterNone, nullptr, 1)                                          \
    X(OnTransformParentChanged, kMessageParameterNone, nullptr, 1)                                                \
    X(OnTransformChildrenChanged, kMessageParameterNone, nullptr, 1)                                              \
    X(OnParticleCollision, kClassID_GameObject, nullptr, 1)                                                       \
    X(OnDidModifyMeshValidity, kMessageParameterNone, nullptr, 0)                                                 \
    X(OnDidModifyMeshDelete, kClassID_Mesh, nullptr, 0)                                                           \
    X(OnDidModifyMeshBounds, kMessageParameterNone, nullptr, 0)                                                   \
    X(OnDidModifyMesh, kMessageParameterNone, nullptr, 0)                                                         \
    X(OnLayersChanged, kMessageParameterNone, nullptr, 0)                                                         \
    X(OnDestroyedComponent, kMessageParameterNone, nullptr, 2)                                                    \
    X(OnDidAddComponent, kClassID_Component, nullptr, 0)                                                          \
    X(OnDidRemoveComponent, kClassID_Component, nullptr, 0)                                                       \
    X(OnBecameVisible, kMessageParameterNone, nullptr, 1)                                                         \
    X(OnBecameInvisible, kMessageParameterNone, nullptr, 1)                                                       \
    X(OnWillRenderObject, kMessageParameterNone, nullptr, 5)                                                      \
    X(OnPreCull, kMessageParameterNone, nullptr, 5)                                                               \
    X(OnPostRender, kMessageParameterNone, nullptr, 5)                                                            \
    X(OnPreRender, kMessageParameterNone, nullptr, 5)                                                             \
    X(OnControllerColliderHit, kMessageParameterScriptObject, nullptr, 1)                                         \
    X(OnAnimatorMove, kMessageParameterNone, nullptr, 5)                                                          \
    X(OnAnimatorMoveBuiltin, kMessageParameterAnimatorMove, nullptr, 0)                                           \
    X(OnAnimatorIK, kMessageParameterInt, nullptr, 5)                                                             \
    X(ForceRecreateCollider, kMessageParameterNone, nullptr, 0)                                                   \
    X(OnServerInitialized, kMessageParameterInt, "NetworkPlayer", 1)                                              \
    X(OnPlayerConnected, kMessageParameterInt, "NetworkPlayer", 1)                                                \
    X(OnConnectedToServer, kMessageParameterNone, nullptr, 1)                                                     \
    X(OnPlayerDisconnected, kMessageParameterInt, "NetworkPlayer", 1)                                             \
    X(OnDisconnectedFromServer, kMessageParameterInt, "NetworkDisconnection", 1)                                  \
    X(OnFailedToConnect, kMessageParameterInt, "NetworkConnectionError", 1)                                       \
    X(OnFailedToConnectToMasterServer, kMessageParameterInt, "NetworkConnectionError", 1)                         \
    X(OnDisconnectedFromMasterServer, kMessageParameterInt, "NetworkDisconnection", 1)                            \
    X(OnMasterServerEvent, kMessageParameterInt, "MasterServerEvent", 1)                                          \
    X(OnLevelWasLoaded, kMessageParameterInt, nullptr, 1)                                                         \
    X(OnApplicationPause, kMessageParameterBool, nullptr, 1)                                                      \
    X(OnApplicationFocus, kMessageParameterBool, nullptr, 1)                                                      \
    X(OnApplicationQuit, kMessageParameterNone, nullptr, 1)                                                       \
    X(OnTerrainChanged, kMessageParameterInt, "TerrainChangedFlags", 1)                                           \
    X(OnDidModifyAnimatorController, kMessageParameterNone, nullptr, 0)                                           \
    X(OnDidModifyMotion, kMessageParameterNone, nullptr, 0)                                                       \
    X(OnDidDeleteMotion, kMessageParameterNone, nullptr, 0)                                                       \
    X(OnDidVelocityChange, kMessageParameterVelocityChange, nullptr, 4)                                           \
    X(OnDidModifyAvatar, kMessageParameterNone, nullptr, 0)                                                       \
    X(OnRectTransformRemoved, kMessageParameterNone, nullptr, 1)                                                  \
    X(OnDidModifyAudioMixer, kMessageParameterNone, nullptr, 0)                                                   \
    X(OnChangeAudioMixerFloat, kMessageParameterAudioMixerFloat, nullptr, 0)                                      \
    X(OnChangeAudioMixerMute, kMessageParameterAudioMixerFlag, nullptr, 0)                                        \
    X(OnChangeAudioMixerSolo, kMessageParameterAudioMixerFlag, nullptr, 0)                                        \
    X(OnChangeAudioMixerBypassGroupEffects, kMessageParameterAudioMixerFlag, nullptr, 0)                          \
    X(OnChangeAudioMixerBypassSingleEffect, kMessageParameterAudioMixerFlag, nullptr, 0)                          \
    X(OnRectTransformDimensionsChange, kMessageParameterNone, nullptr, 1)                                         \
    X(OnMovieEvent, kMessageParameterInt, nullptr, 1)                                                             \
    X(OnCanvasGroupChanged, kMessageParameterNone, nullptr, 1)                                                    \
    X(OnCanvasHierarchyChanged, kMessageParameterNone, nullptr, 1)                                                \
    X(OnDidDeleteBillboard, kClassID_BillboardAsset, nullptr, 0)                                                  \
    X(OnDidModifyBillboardBounds, kClassID_BillboardAsset, nullptr, 0)                                            \
    X(OnUpdateCollider2D, kMessageParameterCollider2DUpdate, nullptr, 0)

#define KV_DECLARE_BUILTIN_MESSAGE(Name, ParameterType, ScriptClass, Options) extern MessageIdentifier k##Name;
KV_BUILTIN_MESSAGES(KV_DECLARE_BUILTIN_MESSAGE)
#undef KV_DECLARE_BUILTIN_MESSAGE

constexpr int32_t kBuiltinMessageCount = 71;
