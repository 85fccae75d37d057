// GUIDs, strings, memory and the first-in first-out list.
#include "koutil.h"
#include <objbase.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Gathers small helpers for GUIDs, strings and memory, and a singly linked queue. The queue adds
// at the tail and removes at the head; it owns its nodes but not the data they point to. It takes
// no lock, so threads that share a list must do their own locking.
extern "C" int koOSMakeGUID(GUID *guid)
{
    if (!guid)
        return -1;
    return CoCreateGuid(guid) == S_OK ? 0 : -1;
}

extern "C" char *strSetGUID(char *text, const GUID *g, int, int)
{
    if (!text)
        return text;
    if (!g) {
        text[0] = 0;
        return text;
    }
    // The text is 36 characters plus the zero, so the caller's buffer needs 37 bytes.
    snprintf(text, 37, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
             (unsigned long)g->Data1, g->Data2, g->Data3, g->Data4[0], g->Data4[1], g->Data4[2],
             g->Data4[3], g->Data4[4], g->Data4[5], g->Data4[6], g->Data4[7]);
    return text;
}

extern "C" char *strStripEnd(char *text, int count)
{
    if (!text || count <= 0)
        return text;
    // Only the first count bytes are looked at, even when the text is longer: "ab  cd" with count
    // 4 becomes "ab".
    size_t n = strnlen(text, (size_t)count);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' ||
                     text[n - 1] == '\n')) {
        text[--n] = 0;
    }
    return text;
}

extern "C" void koOSCopyMemory(void *destination, const void *source, size_t count)
{
    // memmove allows the two blocks to overlap.
    if (destination && source && count)
        memmove(destination, source, count);
}

extern "C" void ZeroMemoryFast(void *block, size_t count)
{
    if (block && count)
        memset(block, 0, count);
}

extern "C" void *KOAlloc(size_t size)
{
    // The block comes zeroed. A size of 0 still asks for one byte, so null means failure only.
    return calloc(1, size ? size : 1);
}

extern "C" void KOFree(void *block)
{
    free(block);
}

extern "C" int d_ListInit(D_LIST *list)
{
    if (!list)
        return -1;
    list->head = list->tail = NULL;
    list->count = 0;
    return 0;
}

extern "C" int d_ListAddTail(D_LIST *list, void *data)
{
    if (!list)
        return -1;
    D_LISTNODE *node = (D_LISTNODE *)malloc(sizeof(D_LISTNODE));
    if (!node)
        return -1;
    node->next = NULL;
    node->data = data;
    // A null tail means the list is empty, and the new node then becomes the head as well.
    if (list->tail)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    list->count++;
    return 0;
}

extern "C" void *d_ListRemoveHead(D_LIST *list)
{
    if (!list || !list->head)
        return NULL;
    D_LISTNODE *node = list->head;
    list->head = node->next;
    // With the last node gone the tail must be cleared, or the next add would write into freed
    // memory.
    if (!list->head)
        list->tail = NULL;
    list->count--;
    void *data = node->data;
    free(node);
    return data;
}

extern "C" int d_ListReCount(D_LIST *list)
{
    if (!list)
        return 0;
    int n = 0;
    for (D_LISTNODE *p = list->head; p; p = p->next)
        n++;
    list->count = n;
    return n;
}

extern "C" int d_ListClose(D_LIST *list)
{
    if (!list)
        return -1;
    // Removing from the head until nothing is left also resets head, tail and count, so the list
    // can be used again.
    while (list->head)
        d_ListRemoveHead(list);
    return 0;
}
