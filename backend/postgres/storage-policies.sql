-- Storage rules of the hosted backend: the buckets the app uses and who may touch which
-- object. A signed-in user reaches only objects in their own folder, the first path
-- segment being their user id in lower case:
--   pitch-decks/<user id>/<file>                 the founder's deck and its slide images
--   investor-profile-pictures/<user id>/<file>   investor photos (public bucket: read by address)
-- Nothing happens on a server without the storage schema, and the file is re-runnable.

do $storage$
begin
    if to_regclass('storage.objects') is null or to_regclass('storage.buckets') is null then
        raise notice 'No storage schema here: storage policies skipped';
        return;
    end if;

    insert into storage.buckets (id, name, public)
    values ('pitch-decks', 'pitch-decks', false),
           ('investor-profile-pictures', 'investor-profile-pictures', true)
    on conflict (id) do nothing;

    drop policy if exists dorizozo_own_folder_select on storage.objects;
    drop policy if exists dorizozo_own_folder_insert on storage.objects;
    drop policy if exists dorizozo_own_folder_update on storage.objects;
    drop policy if exists dorizozo_own_folder_delete on storage.objects;

    -- The folder test compares the whole first segment and its slash, so a folder named
    -- after a longer id, or an upper-case spelling of the user's id, never matches.
    create policy dorizozo_own_folder_select on storage.objects
        for select to authenticated
        using (bucket_id in ('pitch-decks', 'investor-profile-pictures')
               and left(name, 37) = lower(auth.uid()::text) || '/');

    create policy dorizozo_own_folder_insert on storage.objects
        for insert to authenticated
        with check (bucket_id in ('pitch-decks', 'investor-profile-pictures')
                    and left(name, 37) = lower(auth.uid()::text) || '/');

    create policy dorizozo_own_folder_update on storage.objects
        for update to authenticated
        using (bucket_id in ('pitch-decks', 'investor-profile-pictures')
               and left(name, 37) = lower(auth.uid()::text) || '/')
        with check (bucket_id in ('pitch-decks', 'investor-profile-pictures')
                    and left(name, 37) = lower(auth.uid()::text) || '/');

    create policy dorizozo_own_folder_delete on storage.objects
        for delete to authenticated
        using (bucket_id in ('pitch-decks', 'investor-profile-pictures')
               and left(name, 37) = lower(auth.uid()::text) || '/');
end
$storage$;
