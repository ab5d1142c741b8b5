/*
 * Runs the persistent manager against small serialized files that the tests write to disk. The
 * usual path is: write a file, ask for an instance identifier by path and local identifier (which
 * opens nothing), then dereference it or bulk load it. A dereference ends with a live object,
 * while a bulk load leaves its objects in the integration map until an integrate call makes them
 * live, so many tests check both places. The test object class records wakes in a static list and
 * takes a static switch for dereferencing during a read. The later tests drive the serialized
 * file, the identifier remapper and the awake queue directly, without the manager.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Serialize/Persistent/PersistentTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Only the start of the logged message; the test compares it as a prefix, so text that follows it
// in the log does not matter.
constexpr const char* kRecursiveSerialization =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading.";

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix gives false and does not throw: position 0 is valid even for
    // an empty string, and compare then sees two strings of different length.
    return text.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

// Identifiers of stored objects are positive and go up in steps of two: 2, then 4, then 10002 once
// the counter has been raised to 10000. The test writes neither file, so handing out an identifier
// needs only the path.
TEST_F(PersistentManagerTest, FirstPersistentIdentifierIsTwoAndRaisedCountersContinueAbove10000)
{
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("a.assets", 1), 2);
    // The same path and local identifier give the same identifier again and use up no number,
    // which is why the next new object gets 4 and not 6.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("a.assets", 1), 2);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("a.assets", 9), 4);

    Manager().RaiseInstanceIDCounters();

    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("b.assets", 1), 10002);
    // Run-time identifiers count downwards, so "at or past -10000" is a less-or-equal check.
    EXPECT_LE(GetRuntimeInstanceIDCounter().GetLastAllocated(), -10000);
    // Raising the counters must not disturb pairs handed out earlier: 4 still leads back to local
    // identifier 9 of the first file.
    const SerializedObjectIdentifier identifier = Manager().InstanceIDToSerializedObjectIdentifier(4);
    EXPECT_EQ(identifier.localIdentifierInFile, 9);
    EXPECT_EQ(identifier.serializedFileIndex, Manager().GetPathNameRegistry().InsertPathName("a.assets", false));
}

// Follows one dereference through the whole slow path: open the file, read the object, read what
// it links to, make both live and wake them.
TEST_F(PersistentManagerTest, DereferencingAnUnloadedObjectOpensReadsAndWakesIt)
{
    // A row is local identifier, value, then a (file, local) pair for m_Other and another for
    // m_Linked. Here both pairs of object 1 name object 2, so one read shows how the two kinds of
    // reference differ.
    const std::string path = WriteTestFile("level0", {{1, 11, 0, 2, 0, 2}, {2, 22, 0, 0, 0, 0}});
    const int32_t first = Manager().GetInstanceIDFromPathAndFileID(path, 1);
    // Asking for the identifier must leave the file closed; otherwise the check after the
    // dereference would not prove that the dereference opened it.
    ASSERT_FALSE(Manager().IsStreamLoaded(path));

    PersistentTestObject* object = PPtr<PersistentTestObject>(first).Dereference();

    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded(path));
    EXPECT_EQ(object->m_Value, 11);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->lastAwakeMode, kDidLoadFromDiskAwakeFromLoad);
    EXPECT_EQ(Live(first), object);
    // The reference by identifier names the second object without loading it; the resolved
    // link made it, and it was read and woken with the first.
    const int32_t second = Manager().GetInstanceIDFromPathAndFileID(path, 2);
    EXPECT_EQ(object->m_Other.GetInstanceID(), second);
    ASSERT_NE(Live(second), nullptr);
    EXPECT_EQ(object->m_Linked.Get(), Live(second));
    EXPECT_EQ(Live(second)->m_Value, 22);
    // Both objects wake exactly once, the dereferenced one before the one its read produced.
    EXPECT_EQ(PersistentTestObject::s_WakeOrder, (std::vector<int32_t>{first, second}));
    // A second dereference finds the live object and returns the same pointer, with no second copy
    // made.
    EXPECT_EQ(PPtr<PersistentTestObject>(first).Dereference(), object);
}

// File identifier 0 in a stored reference means the file itself and 1 its first external. The pair
// (1, 7) in object 1 therefore leads to local identifier 7 of the shared file.
TEST_F(PersistentManagerTest, ReferencesToExternalFilesMapThroughTheFilesExternals)
{
    const std::string shared = m_Root + "/sharedassets0.assets";
    WriteDiskFile(shared, MakePersistentTestFile({{7, 70}}));
    // The external is listed under the same path the shared file was written to. The path is what
    // ties the reference to that file, so the two strings have to match.
    const std::string path = WriteTestFile("level0", {{1, 10, 1, 7, 0, 0}, {2, 20, 2, 5, 0, 0}}, {shared});

    PersistentTestObject* object = PPtr<PersistentTestObject>(Manager().GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(object, nullptr);
    // The reference already carries the identifier that a lookup by path gives, so both ways of
    // naming the object share one mapping.
    EXPECT_EQ(object->m_Other.GetInstanceID(), Manager().GetInstanceIDFromPathAndFileID(shared, 7));
    ASSERT_NE(object->m_Other.Dereference(), nullptr);
    EXPECT_EQ(object->m_Other->m_Value, 70);
    // File identifier 2 is no external of the file: the reference is null.
    PersistentTestObject* unmapped = PPtr<PersistentTestObject>(Manager().GetInstanceIDFromPathAndFileID(path, 2));
    ASSERT_NE(unmapped, nullptr);
    EXPECT_EQ(unmapped->m_Other.GetInstanceID(), 0);
}

// Covers three separate misses: a local identifier the file lacks, a file that does not exist, and
// an identifier that was never handed out.
TEST_F(PersistentManagerTest, MissingFilesAndObjectsDereferenceToNull)
{
    const std::string path = WriteTestFile("level0", {{1, 10}});
    // Local identifier 3 still gets an instance identifier, because handing one out does not check
    // the file; the miss shows only when the object is dereferenced.
    EXPECT_EQ(PPtr<PersistentTestObject>(Manager().GetInstanceIDFromPathAndFileID(path, 3)).Dereference(), nullptr);
    EXPECT_EQ(PPtr<PersistentTestObject>(Manager().GetInstanceIDFromPathAndFileID(m_Root + "/none", 1)).Dereference(),
              nullptr);
    EXPECT_EQ(PPtr<PersistentTestObject>(12345).Dereference(), nullptr);
    std::vector<int64_t> locals;
    std::vector<int32_t> ids;
    // A bulk load reports the missing file through its result, 1 for a file that cannot be opened,
    // and not through a null object.
    EXPECT_EQ(Manager().LoadFileCompletely(m_Root + "/none", locals, ids, true, false, nullptr), 1);
}

TEST_F(PersistentManagerTest, DereferencingFromInsideAReadIsRefusedAndTheReadGoesOn)
{
    // Object 2 exists and could be loaded, so the null seen during the read comes from the refusal
    // and not from a missing object.
    const std::string path = WriteTestFile("level0", {{1, 10, 0, 2, 0, 0}, {2, 20}});
    // Makes the test object dereference m_Other as part of its own read. The switch is static and
    // so applies to any object of the class, not just the one loaded here.
    PersistentTestObject::s_DereferenceOtherAfterRead = true;
    LogCapture capture;

    PersistentTestObject* object = PPtr<PersistentTestObject>(Manager().GetInstanceIDFromPathAndFileID(path, 1));

    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_Value, 10);
    EXPECT_EQ(object->otherSeenAfterRead, nullptr);
    const std::vector<CapturedLogMessage> messages = capture.GetMessages();
    // Must stop the test on failure, since the lines below index the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(StartsWith(messages[0].message, kRecursiveSerialization)) << messages[0].message;
    EXPECT_EQ(messages[0].type, kLogTypeError);
}

// With the counter at 10000, a local identifier n in the reserved range becomes 10000 + 2 + 2n: 1
// gives 10004 and 5 gives 10012. The gaps for 2, 3 and 4 stay unused, so an identifier follows
// from the local one by arithmetic alone.
TEST_F(PersistentManagerTest, ContiguousLoadTakesAReservedRangeAfterTheHighestIdentifier)
{
    const std::string path = WriteTestFile("level1", {{1, 10, 0, 5, 0, 0}, {5, 50}});
    Manager().RaiseInstanceIDCounters();
    std::vector<int64_t> locals = {1, 5};
    std::vector<int32_t> ids;

    // The flags say "only the listed objects" and "contiguous", so the list is input here and ids
    // receives the matching range identifiers in list order.
    ASSERT_EQ(Manager().LoadFileCompletely(path, locals, ids, false, true, nullptr), 0);

    EXPECT_EQ(ids, (std::vector<int32_t>{10004, 10012}));
    PersistentTestObject* first = dynamic_cast<PersistentTestObject*>(Manager().FindLoadedObject(10004));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPersistent());
    // The stored reference to local identifier 5 is translated through the same range while the
    // file is read, so it points at the copy made by this load.
    EXPECT_EQ(first->m_Other.GetInstanceID(), 10012);
    EXPECT_EQ(Live(10004), nullptr);
    // The range is dropped: its identifiers belong to no file and the counter stays past it.
    EXPECT_EQ(Manager().InstanceIDToSerializedObjectIdentifier(10012).serializedFileIndex, -1);
    // The range ended at 10012, its highest local identifier being 5, so the next new object gets
    // 10014. Reusing a number from the dropped range would clash with the objects still waiting
    // under it.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("other.assets", 1), 10014);

    Manager().IntegrateAllThreadedObjects();
    ASSERT_NE(Live(10012), nullptr);
    EXPECT_EQ(Live(10012)->m_Value, 50);
    EXPECT_EQ(PersistentTestObject::s_WakeOrder, (std::vector<int32_t>{10004, 10012}));
}

TEST_F(PersistentManagerTest, LoadingAWholeFileSkipsLiveObjectsAndReportsProgress)
{
    const std::string path = WriteTestFile("sharedassets0.assets", {{1, 10}, {2, 20}, {3, 30}});
    const int32_t first = Manager().GetInstanceIDFromPathAndFileID(path, 1);
    // Makes object 1 live beforehand, so that the bulk load has something to skip.
    ASSERT_NE(PPtr<PersistentTestObject>(first).Dereference(), nullptr);
    std::atomic<float> progressValue{0.0f};
    std::vector<int32_t> reported;
    LoadProgress progress;
    progress.target = &progressValue;
    // The callback is a plain function pointer, so the lambda cannot capture; the vector reaches
    // it through the user data pointer. That vector has to outlive the load.
    progress.callbacks.push_back({[](Object& object, void* data) {
                                      static_cast<std::vector<int32_t>*>(data)->push_back(object.GetInstanceID());
                                  },
                                  &reported});
    std::vector<int64_t> locals;
    std::vector<int32_t> ids;

    // With allObjects set the list is an output: it goes in empty and comes back with the file's
    // three local identifiers.
    ASSERT_EQ(Manager().LoadFileCompletely(path, locals, ids, true, false, &progress), 0);

    EXPECT_EQ(locals, (std::vector<int64_t>{1, 2, 3}));
    // Live objects keep their place in the list but their identifier is zeroed, so ids still lines
    // up with locals and callers must expect zeros in it.
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(reported, (std::vector<int32_t>{ids[1], ids[2]}));
    EXPECT_FLOAT_EQ(progressValue.load(), 1.0f);
    EXPECT_NE(Manager().FindLoadedObject(ids[2]), nullptr);

    std::vector<int32_t> waiting;
    Manager().CopyIntegrationIDs(waiting);
    EXPECT_EQ(waiting.size(), 2u);
    // Integrating takes the record out of the map, so the second call for the same identifier
    // below returns null even though the object is now live.
    EXPECT_NE(Manager().IntegrateLoadedObject(ids[2]), nullptr);
    EXPECT_EQ(Live(ids[2])->m_Value, 30);
    EXPECT_EQ(Manager().IntegrateLoadedObject(ids[2]), nullptr);
}

// Sets up three states of a stored object: already read but not live, untouched and loaded by the
// unlocked lookup, and untouched and loaded by the persistent lookup.
TEST_F(PersistentManagerTest, InstanceIDLookupsFallBackToLoadedAndPersistentObjects)
{
    const std::string path = WriteTestFile("sharedassets0.assets", {{1, 10}, {2, 20}, {3, 30}});
    const int32_t read = Manager().GetInstanceIDFromPathAndFileID(path, 1);
    const int32_t dereferenced = Manager().GetInstanceIDFromPathAndFileID(path, 2);
    const int32_t persistent = Manager().GetInstanceIDFromPathAndFileID(path, 3);
    std::vector<int32_t> ids = {read};
    Manager().LoadObjects(ids.data(), 1, nullptr);

    // The locked lookup finds what the loading thread has read; the live lookup does not.
    EXPECT_EQ(LookUpLiveObjectLocked(read), nullptr);
    Object* found = InstanceIDToObject(read, kInstanceIDLookupLocked);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, Manager().FindLoadedObject(read));
    // The locked lookup only searches; for an object that has not been read it gives null and
    // starts no load.
    EXPECT_EQ(InstanceIDToObject(dereferenced, kInstanceIDLookupLocked), nullptr);
    // The unlocked lookup dereferences, which loads.
    auto* loaded = dynamic_cast<PersistentTestObject*>(InstanceIDToObject(dereferenced, kInstanceIDLookupUnlocked));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Value, 20);
    EXPECT_EQ(Live(dereferenced), loaded);

    EXPECT_EQ(PersistentInstanceIDToObject(0), nullptr);
    // Negative identifiers belong to run-time objects and zero to none, so neither can name
    // something stored in a file and both give null.
    EXPECT_EQ(PersistentInstanceIDToObject(-persistent), nullptr);
    auto* byIdentifier = dynamic_cast<PersistentTestObject*>(PersistentInstanceIDToObject(persistent));
    ASSERT_NE(byIdentifier, nullptr);
    EXPECT_EQ(byIdentifier->m_Value, 30);
    // Makes live whatever still waits in the integration map before the test ends.
    Manager().IntegrateAllThreadedObjects();
}

// The file and its object are valid, so a load would succeed and show up in the wake order; the
// empty list therefore proves that none took place.
TEST_F(PersistentManagerTest, DestroyingAnUnloadedIdentifierLoadsNothing)
{
    const std::string path = WriteTestFile("sharedassets0.assets", {{1, 10}});
    const int32_t instanceID = Manager().GetInstanceIDFromPathAndFileID(path, 1);
    Object::DestroyByInstanceID(instanceID);
    // Nothing was read and woken only to be destroyed.
    EXPECT_TRUE(PersistentTestObject::s_WakeOrder.empty());
    EXPECT_EQ(Live(instanceID), nullptr);
    // Absent from the live map alone would not be enough, as an object that was read but not
    // integrated would be missing there too.
    EXPECT_EQ(Manager().FindIntegrationObject(instanceID), nullptr);
}

TEST_F(PersistentManagerTest, LoadObjectsReadsTheListedObjectsForIntegration)
{
    const std::string path = WriteTestFile("sharedassets0.assets", {{1, 10, 0, 0, 0, 3}, {2, 20}, {3, 30}});
    // The zero in the middle stands for an entry filtered out earlier. The load must pass over it
    // and still read the object after it.
    std::vector<int32_t> ids = {Manager().GetInstanceIDFromPathAndFileID(path, 1), 0,
                                Manager().GetInstanceIDFromPathAndFileID(path, 2)};
    LoadProgress progress;
    progress.total = 3;

    Manager().LoadObjects(ids.data(), int32_t(ids.size()), &progress);

    // The list holds two objects and a zero, yet progress reaches the full 3. Step caps done at
    // total, so 3 is also the highest value it can show.
    EXPECT_FLOAT_EQ(progress.done, 3.0f);
    EXPECT_NE(Manager().FindLoadedObject(ids[0]), nullptr);
    EXPECT_NE(Manager().FindLoadedObject(ids[2]), nullptr);
    // The linked third object was produced while reading and read afterwards.
    const int32_t third = Manager().GetInstanceIDFromPathAndFileID(path, 3);
    EXPECT_NE(Manager().FindLoadedObject(third), nullptr);
    // Reading and going live are separate steps: after LoadObjects the object can be found only
    // through the integration map.
    EXPECT_EQ(Live(ids[0]), nullptr);

    Manager().IntegrateAllThreadedObjects();
    ASSERT_NE(Live(third), nullptr);
    EXPECT_EQ(Live(ids[0])->m_Linked.Get(), Live(third));
    EXPECT_EQ(Manager().FindIntegrationObject(third), nullptr);
}

// Uses the overload that takes just the path, which reads the whole file and also integrates it,
// so no separate integrate call is needed.
TEST_F(PersistentManagerTest, LoadFileCompletelyMakesEveryObjectLive)
{
    const std::string path = WriteTestFile("globalgamemanagers", {{1, 10}, {2, 20}});
    ASSERT_EQ(Manager().LoadFileCompletely(path), 0);
    ASSERT_NE(Live(Manager().GetInstanceIDFromPathAndFileID(path, 2)), nullptr);
    EXPECT_EQ(Live(Manager().GetInstanceIDFromPathAndFileID(path, 2))->m_Value, 20);
    EXPECT_EQ(PersistentTestObject::s_WakeOrder.size(), 2u);
}

// Removing an object from its file leaves the live object in place but cuts its link: the
// identifier no longer maps to a file, and the local identifier is treated as absent although the
// file on disk still contains it.
TEST_F(PersistentManagerTest, DestroyedObjectsCountAsAbsentFromTheirFile)
{
    const std::string path = WriteTestFile("level0", {{1, 10}, {2, 20}});
    const int32_t first = Manager().GetInstanceIDFromPathAndFileID(path, 1);
    ASSERT_NE(PPtr<PersistentTestObject>(first).Dereference(), nullptr);
    EXPECT_EQ(Manager().GetClassIDFromPathAndFileID(path, 1), PersistentTestObject::kClassID);
    EXPECT_TRUE(Manager().IsObjectAvailable(first));

    Manager().MakeObjectUnpersistent(first, kDestroyObjectFromFile);

    EXPECT_FALSE(Live(first)->IsPersistent());
    EXPECT_EQ(Manager().GetClassIDFromPathAndFileID(path, 1), -1);
    EXPECT_EQ(Manager().InstanceIDToSerializedObjectIdentifier(first).serializedFileIndex, -1);
    std::vector<int64_t> locals;
    // The listing leaves out removed objects as well, so it agrees with the class lookup above:
    // only 2 remains of 1 and 2.
    Manager().GetAllFileIDs(path, locals);
    EXPECT_EQ(locals, (std::vector<int64_t>{2}));
}

TEST_F(PersistentManagerTest, DestroyedObjectsAreNotLoadedAgain)
{
    const std::string path = WriteTestFile("level0", {{1, 10}, {2, 20}});
    const int32_t first = Manager().GetInstanceIDFromPathAndFileID(path, 1);
    // The object was live when destroyed, so its local identifier is recorded as removed and
    // neither the old identifier nor a class lookup finds it again.
    Object::DestroySingle(PPtr<PersistentTestObject>(first).Dereference());

    EXPECT_EQ(PPtr<PersistentTestObject>(first).Dereference(), nullptr);
    EXPECT_EQ(Manager().GetClassIDFromPathAndFileID(path, 1), -1);

    // Destroying by identifier forgets it; the object itself may load again under a new one.
    const int32_t second = Manager().GetInstanceIDFromPathAndFileID(path, 2);
    // This object was never loaded, so only its identifier is dropped and the file entry stays
    // usable. That is the difference from object 1.
    Object::DestroyByInstanceID(second);
    EXPECT_EQ(Manager().InstanceIDToSerializedObjectIdentifier(second).serializedFileIndex, -1);
    const int32_t again = Manager().GetInstanceIDFromPathAndFileID(path, 2);
    // The forgotten identifier is not handed out again, so a stale reference holding it cannot
    // suddenly point at the newly loaded object.
    EXPECT_NE(again, second);
    ASSERT_NE(PPtr<PersistentTestObject>(again).Dereference(), nullptr);
    EXPECT_EQ(Live(again)->m_Value, 20);
}

// Three files in three states: plain is merely open, dirty has a removed object, and the bundle
// file is kept loaded. Only the first may be closed by UnloadNonDirtyStreams.
TEST_F(PersistentManagerTest, UnloadingKeepsFilesWithRemovedObjectsAndBundleFiles)
{
    const std::string plain = WriteTestFile("plain.assets", {{1, 10}});
    const std::string dirty = WriteTestFile("dirty.assets", {{1, 10}});
    const std::string bundle = WriteTestFile("bundle.data", {{1, 10}});
    ASSERT_NE(Manager().GetSerializedFile(plain), nullptr);
    const int32_t dirtyObject = Manager().GetInstanceIDFromPathAndFileID(dirty, 1);
    ASSERT_NE(PPtr<PersistentTestObject>(dirtyObject).Dereference(), nullptr);
    // The removed object is what makes the file count as dirty. Its removed list exists only in
    // memory, so the entry has to survive the unload.
    Manager().MakeObjectUnpersistent(dirtyObject, kDestroyObjectFromFile);
    LogCapture capture;
    // The stream is registered under the archive path while its bytes come from the file on disk,
    // here from offset 0 over its full length. Later calls have to use the archive path.
    ASSERT_TRUE(Manager().LoadExternalStream("archive:/CAB-1/CAB-1", bundle, 0, 0, GetFileLength(bundle.c_str())));
    // A second load under the same registry path is refused and logged, and the stream opened
    // first stays in place.
    EXPECT_FALSE(Manager().LoadExternalStream("archive:/CAB-1/CAB-1", bundle, 0, 0, GetFileLength(bundle.c_str())));
    EXPECT_EQ(capture.CountMessage("Tryng to load a stream which is already loaded."), 1u);
    EXPECT_TRUE(Manager().IsExternalStreamPath("archive:/CAB-1/CAB-1"));

    Manager().UnloadNonDirtyStreams();

    EXPECT_FALSE(Manager().IsStreamLoaded(plain));
    EXPECT_TRUE(Manager().IsStreamLoaded(dirty));
    EXPECT_TRUE(Manager().IsStreamLoaded("archive:/CAB-1/CAB-1"));
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    // The counts follow from the setup: one file closed, two still loaded (the dirty one and the
    // bundle). The line must appear exactly once and the compared text includes its newline.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const CapturedConsoleLine& line) {
                                return line.text == "Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n";
                            }),
              1);

    // Unloading by name closes the file even though it was marked to stay loaded, and it also
    // drops the path from the external stream paths.
    Manager().UnloadStream("archive:/CAB-1/CAB-1", true);
    EXPECT_FALSE(Manager().IsExternalStreamPath("archive:/CAB-1/CAB-1"));
    EXPECT_FALSE(Manager().IsStreamLoaded("archive:/CAB-1/CAB-1"));
}

TEST_F(PersistentManagerTest, LoadErrorMessagesNameThePath)
{
    SerializedFileLayout tooNew;
    // Gives the file a version the reader rejects as too new, which is load result 1 and has its
    // own message. Other failures share result -1 and the general text.
    tooNew.version = 16;
    const std::string newer = WriteTestFile("newer.assets", {{1, 10}}, {}, tooNew);
    const std::string good = WriteTestFile("good.assets", {{1, 10}});
    // Nothing has opened these files before, so the message call itself has to try the open; an
    // empty string means the file could be opened.
    EXPECT_EQ(Manager().GetLoadErrorMessage(good), "");
    EXPECT_EQ(Manager().GetLoadErrorMessage(newer),
              "Failed to load '" + newer +
                  "' because its serialized file version is higher than what this version of Kolvi supports.");
    EXPECT_EQ(Manager().GetLoadErrorMessage(m_Root + "/missing.assets"),
              "Unknown error occurred while loading '" + m_Root + "/missing.assets'.");
    // A file that exists but is too short to parse reports the same general message as a missing
    // one.
    WriteDiskFile(m_Root + "/broken.assets", std::string("too short"));
    EXPECT_EQ(Manager().GetLoadErrorMessage(m_Root + "/broken.assets"),
              "Unknown error occurred while loading '" + m_Root + "/broken.assets'.");
}

TEST_F(PersistentManagerTest, ReloadFromDiskReadsTheStoredValuesAgain)
{
    const std::string path = WriteTestFile("level0", {{1, 10}});
    PersistentTestObject* object = PPtr<PersistentTestObject>(Manager().GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(object, nullptr);
    // Changes only the object in memory, so getting 10 back proves that the stored value was read
    // into this same object.
    object->m_Value = 99;
    EXPECT_TRUE(Manager().ReloadFromDisk(*object));
    EXPECT_EQ(object->m_Value, 10);

    // An object created at run time has no file to read from, so the reload fails and logs instead
    // of changing it.
    PersistentTestObject* runtime = CreateObject<PersistentTestObject>(kMemBaseObject);
    LogCapture capture;
    EXPECT_FALSE(Manager().ReloadFromDisk(*runtime));
    EXPECT_EQ(capture.CountMessage("Trying to reload asset from disk that is not stored on disk"), 1u);
}

TEST_F(PersistentManagerTest, FileWhoseObjectTableDoesNotAscendIsRefused)
{
    const std::string unknownError = "Unknown error occurred while loading '";
    // Two identifiers swapped, as in a damaged scene: a binary search misses one of them.
    SerializedFileLayout asAdded;
    // Writes the rows in the order given, so the object table reads 1, 3, 2.
    asAdded.sortObjects = false;
    const std::string swapped = WriteTestFile("level0", {{1, 10}, {3, 30}, {2, 20}}, {}, asAdded);
    std::vector<int64_t> locals;
    std::vector<int32_t> classIDs;
    Manager().GetLocalIDsAndClassIDsAtPath(swapped, locals, classIDs);
    // The file is refused as a whole: even objects 1 and 3, which are in order relative to each
    // other, are not listed.
    EXPECT_TRUE(locals.empty());
    EXPECT_EQ(Manager().GetClassIDFromPathAndFileID(swapped, 2), -1);
    EXPECT_EQ(Manager().GetLoadErrorMessage(swapped), unknownError + swapped + "'.");

    // Equal neighbours are refused too, so the table has to ascend strictly. With 1 stored twice,
    // a search could not tell which of the two objects is meant.
    const std::string repeated = WriteTestFile("level1", {{1, 10}, {1, 11}});
    EXPECT_EQ(Manager().GetClassIDFromPathAndFileID(repeated, 1), -1);
    EXPECT_EQ(Manager().GetLoadErrorMessage(repeated), unknownError + repeated + "'.");
}

TEST_F(PersistentManagerTest, SideImagesAreReadWithTheFileAndGivenToThePlainRead)
{
    const std::string path = WriteTestFile("sharedassets0.assets", {{1, 10}});
    WriteDiskFile(path + ".resG", std::string("pixels"));
    WriteDiskFile(path + ".res", std::string("samples"));
    WriteDiskFile(path + ".resS", std::string("streamed"));
    PersistentTestObject* object = PPtr<PersistentTestObject>(Manager().GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(object, nullptr);
    const SerializedFile* file = Manager().GetSerializedFile(path);
    ASSERT_NE(file, nullptr);
    // Compares addresses: the read receives the file's own images and not a copy, so they stay
    // valid only as long as the file keeps them.
    EXPECT_EQ(object->readImages, &file->GetResourceImages());
    // An empty slot gives a null image, which becomes "none" here so that a missing image shows as
    // a readable mismatch and is never dereferenced.
    const auto text = [&](ResourceImageSlot slot) {
        const ResourceImage* image = file->GetResourceImages().Get(slot);
        return image ? std::string(reinterpret_cast<const char*>(image->GetData()), image->GetSize()) : "none";
    };
    EXPECT_EQ(text(kResourceImageGPU), "pixels");
    EXPECT_EQ(text(kResourceImageMain), "samples");
    // The .resS file does exist on disk, but it is not read in with the serialized file, so its
    // slot stays empty.
    EXPECT_EQ(text(kResourceImageStreamed), "none");
}

TEST_F(PersistentManagerTest, FileGivesProduceDataTheStoredTreeAndTheReadMode)
{
    const std::string path = WriteTestFile("level0", {{1, 10}, {2, 20}});
    SerializedFile file;
    ASSERT_EQ(file.InitializeRead(path.c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);
    int32_t classID = 0;
    // Starts with values that differ from the expected -1 and 0, so the checks below prove that
    // GetProduceData wrote the "no script" result.
    LocalSerializedObjectIdentifier script{5, 5};
    MemoryLabel label = kMemDefault;
    ASSERT_TRUE(file.GetProduceData(2, classID, script, label));
    EXPECT_EQ(classID, PersistentTestObject::kClassID);
    EXPECT_EQ(script.localSerializedFileIndex, -1);
    EXPECT_EQ(script.localIdentifierInFile, 0);
    EXPECT_EQ(label, kMemBaseObject);
    EXPECT_FALSE(file.GetProduceData(3, classID, script, label));
    EXPECT_EQ(file.GetClassID(3), -1);

    PersistentTestObject* object = CreateObject<PersistentTestObject>(kMemBaseObject);
    // Reads the same object in both modes; only the loading-thread flag may differ between the two
    // passes.
    for (const SerializedFileReadMode mode : {kReadObjectOnCallingThread, kReadObjectForLoadingThread})
    {
        // Both outputs start as the opposite of what is expected, null and true, so a read that
        // left them untouched would fail the checks.
        const TypeTree* stored = nullptr;
        bool withTypeTree = true;
        ASSERT_TRUE(file.ReadObject(1, mode, false, &stored, &withTypeTree, *object));
        EXPECT_NE(stored, nullptr);
        // The tree handed out is the one owned by the file's type table, so the pointer must not
        // be used after Release, which empties that table.
        EXPECT_EQ(stored, file.GetTypes().at(PersistentTestObject::kClassID).tree.get());
        EXPECT_FALSE(withTypeTree);
        EXPECT_EQ((object->readFlags & kTransferLoadingThread) != 0, mode == kReadObjectForLoadingThread);
        EXPECT_EQ(object->m_Value, 10);
    }

    file.Release();
    EXPECT_FALSE(file.IsAvailable(1));
    EXPECT_TRUE(file.GetTypes().empty());
    // After Release the read fails cleanly with false. Both optional outputs may be passed as
    // null.
    EXPECT_FALSE(file.ReadObject(1, kReadObjectOnCallingThread, false, nullptr, nullptr, *object));
}

TEST(InstanceIDRemapperTest, ReservedRangeAnswersOnlyForItsFileAndItsSlots)
{
    InstanceIDRemapper remapper;
    remapper.RaiseHighestInstanceID(100);
    // With the highest identifier at 100, local identifiers up to 4 of file 3 take the slots up to
    // 110, by the rule 100 + 2 + 2n.
    ASSERT_TRUE(remapper.ReserveRange(3, 4));
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 4}), 110);
    // Beyond the range and other files go through the map, after the range's end.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 9}), 112);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({4, 1}), 114);
    SerializedObjectIdentifier identifier;
    // The way back is arithmetic as well: (106 - 102) / 2 gives local identifier 2, although
    // nobody asked for that object before.
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(106, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{3, 2}));

    remapper.ClearRange();
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(106, identifier));
    // Returns the identifiers that were mapped for the file. Only 112 is among them, because the
    // range slots were never entered in the map and went away with ClearRange.
    EXPECT_EQ(remapper.RemoveFile(3), (std::vector<int32_t>{112}));
    EXPECT_EQ(remapper.FindInstanceID({3, 9}), 0);
    EXPECT_EQ(remapper.FindInstanceID({4, 1}), 114);
    // A file index of -1 names no file, so no identifier is made and the result is 0.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({-1, 1}), 0);
}

TEST(InstanceIDRemapperTest, RangesThatDoNotFitTheIdentifierTypeAreRefused)
{
    InstanceIDRemapper remapper;
    // Two numbers per local identifier would need about 2^41, far beyond a 32-bit identifier. The
    // refusal has to leave the counter at 0. The cast comes before the shift because shifting a
    // plain int by 40 is undefined.
    EXPECT_FALSE(remapper.ReserveRange(0, int64_t(1) << 40));
    EXPECT_EQ(remapper.GetHighestInstanceID(), 0);
    EXPECT_TRUE(remapper.ReserveRange(0, 1000));
    // 0 + 2 + 2 x 1000 gives 2002: reserving moves the counter to the end of the range at once,
    // before any slot is used.
    EXPECT_EQ(remapper.GetHighestInstanceID(), 2002);
}

struct BucketCase
{
    int32_t classID;
    int32_t bucket;
};

class AwakeFromLoadQueueBuckets : public ::testing::TestWithParam<BucketCase>
{
protected:
    // Order matters: the registry must exist before records can be added to it, and the records
    // must be in it before InitializeClasses runs.
    void SetUp() override
    {
        InitializeClassSystem();
        RegisterListedClassRecords(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
    }
    // Runs after each case, so no case inherits the class registry of the one before.
    void TearDown() override { CleanupClassSystem(); }
};

TEST_P(AwakeFromLoadQueueBuckets, ClassesWakeInTheirBucket)
{
    EXPECT_EQ(AwakeFromLoadQueue::DetermineBucket(GetParam().classID), GetParam().bucket);
}

// Covers buckets 0 to 9. RectTransform has bucket 4 while Transform has 7, so the two must not be
// treated alike, whereas the 2D and 3D rigid bodies share bucket 5.
INSTANTIATE_TEST_SUITE_P(Classes, AwakeFromLoadQueueBuckets,
                         ::testing::Values(BucketCase{kClassID_TimeManager, 0}, BucketCase{kClassID_TerrainData, 1},
                                           BucketCase{kClassID_Texture2D, 2}, BucketCase{kClassID_Canvas, 3},
                                           BucketCase{kClassID_RectTransform, 4}, BucketCase{kClassID_Rigidbody, 5},
                                           BucketCase{kClassID_Rigidbody2D, 5}, BucketCase{kClassID_BoxCollider2D, 6},
                                           BucketCase{kClassID_GameObject, 7}, BucketCase{kClassID_Transform, 7},
                                           BucketCase{kClassID_Animator, 8}, BucketCase{kClassID_UserBehaviour, 9}));
